#pragma once
/// \file
/// The interfaces on both sides of the host contract. The host's three
/// components implement `_clsClassID`, `_clsWexmoor` and `_Sentence`, and the
/// keyboard calls them; the keyboard implements `Configuration` (show, hide,
/// toggle the window style) and `clsLindquay` (the scanner's callbacks), and
/// the host calls them. The descriptions are the runtime's, valid for the
/// life of the process.
///
/// Threads: on the application's thread only, as the whole runtime.

#include <cstdint>

#include <halmoret/automation/type_info.h>
#include <halmoret/automation/type_library.h>

namespace halmoret::host {

// Implemented by the host.

/// "Pindrel.clsClassID": GetClassID(ProgID s), the CLSID as a string.
const automation::InterfaceInfo& classIdInterface();
/// "Wexmoor.clsWexmoor", the keyboard-event hub: VKInit(Kind i2, Version s,
/// &CLSID s), VKPressed(&CLSID s), VKGoNext(&CLSID s), VKRemoveMe(&CLSID s)
const automation::InterfaceInfo& hubInterface();
/// "Interface.Sentence": Communicate(&Text s, &CLSID s)
const automation::InterfaceInfo& sentenceInterface();

/// The first two arguments of every VKInit; a keyboard always sends these.
inline constexpr std::int16_t VKInitKind = 1;
inline constexpr const char* VKInitVersion = "1.2.3.4. ";  ///< nine characters, the blank included

// Implemented by the keyboard; all arguments by value.

/// Configure(Data s, PubID s)
const automation::InterfaceInfo& configurationInterface();
/// Timer(ID i2, CLSID s, nType i2), SetColor(BgColor i4, FgColor i4,
/// DirectedScanning i2), NextVK(CLSID s), CloseVK(), HideVK()
const automation::InterfaceInfo& lindquayInterface();

/// The host's type library "Sentence", which defines `Configuration`.
const automation::LibraryRef& sentenceLibrary();
/// The host's type library "Lindquay", which defines `clsLindquay`.
const automation::LibraryRef& lindquayLibrary();

}  // namespace halmoret::host
