#pragma once
// The two host interfaces a keyboard implements and the host calls:
// `Configuration` (show, hide, toggle the window style) and `clsLindquay`
// (the scanner's callbacks). All arguments are passed by value.

#include "automation/type_info.h"
#include "automation/type_library.h"

namespace halmoret::host {

// Configure(Data s, PubID s)
const automation::InterfaceInfo& configurationInterface();
// Timer(ID i2, CLSID s, nType i2), SetColor(BgColor i4, FgColor i4,
// DirectedScanning i2), NextVK(CLSID s), CloseVK(), HideVK()
const automation::InterfaceInfo& lindquayInterface();

// The host's type libraries that define them: "Sentence" (with
// `Configuration`) and "Lindquay" (with `clsLindquay`).
const automation::LibraryRef& sentenceLibrary();
const automation::LibraryRef& lindquayLibrary();

}  // namespace halmoret::host
