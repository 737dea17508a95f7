#pragma once
// The "Halmoret" type library, of the project's version (halmoret/version.h):
// the four creatable classes and their default interfaces.

#include <halmoret/automation/type_library.h>

namespace halmoret::components {

// frmObj_TestActivate(&val i2, &str s)
const automation::InterfaceInfo& activateInterface();
// frmObj_Navigate(&KeyCode i2), frmObj_Pressed(), frmObj_GoNextVK(),
// frmObj_Reset(), frmObj_Test(&val i2, &str s)
const automation::InterfaceInfo& scannableInterface();
const automation::InterfaceInfo& publisherInterface();   // no members
const automation::InterfaceInfo& subscriberInterface();  // no members

const automation::TypeLibrary& typeLibrary();

}  // namespace halmoret::components
