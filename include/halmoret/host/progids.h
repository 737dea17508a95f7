#pragma once
// Every ProgID the keyboard knows, defined once.

namespace halmoret::host::progid {
inline constexpr const char* ClassIdUtility = "Pindrel.clsClassID";
inline constexpr const char* Hub = "Wexmoor.clsWexmoor";
inline constexpr const char* Sentence = "Interface.Sentence";
inline constexpr const char* Publisher = "Halmoret.Publisher";
inline constexpr const char* Subscriber = "Halmoret.Subscriber";
inline constexpr const char* Scannable = "Halmoret.Scannable";
inline constexpr const char* Activate = "Halmoret.Activate";
}  // namespace halmoret::host::progid
