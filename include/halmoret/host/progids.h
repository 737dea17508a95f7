#pragma once
/// \file
/// Every ProgID the keyboard knows, defined once.

namespace halmoret::host::progid {
inline constexpr const char* ClassIdUtility = "Pindrel.clsClassID";  ///< the host's class-id utility
inline constexpr const char* Hub = "Wexmoor.clsWexmoor";              ///< the host's keyboard-event hub
inline constexpr const char* Sentence = "Interface.Sentence";         ///< the host's sentence component
inline constexpr const char* Publisher = "Halmoret.Publisher";        ///< the keyboard's identity (its CLSID)
inline constexpr const char* Subscriber = "Halmoret.Subscriber";      ///< a class of the keyboard library, without behaviour
inline constexpr const char* Scannable = "Halmoret.Scannable";        ///< the keyboard for the host's scanner
inline constexpr const char* Activate = "Halmoret.Activate";          ///< the keyboard without scanning
}  // namespace halmoret::host::progid
