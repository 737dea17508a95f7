/*
 * Describes the four creatable classes and their default interfaces as data. Each function builds
 * its table on the first call and returns that same object afterwards, so callers may keep
 * references to it. typeLibrary() ties the tables together by address.
 */
#include "components/type_library.h"

#include <halmoret/host/host_interfaces.h>
#include <halmoret/host/progids.h>

namespace halmoret::components {

using automation::InterfaceInfo;
using automation::VarType;

const InterfaceInfo& activateInterface() {
  static const InterfaceInfo info{
      "_Activate",
      "{A3C51E07-6D2B-4B8F-9E14-7F0D2C6B5A01}",
      {{"frmObj_TestActivate", {{"val", VarType::I2, true}, {"str", VarType::String, true}}}}};
  return info;
}

// Scannable's constructor binds its handlers to these five names, so a member renamed or added
// here needs the same change there.
const InterfaceInfo& scannableInterface() {
  static const InterfaceInfo info{
      "_Scannable",
      "{A3C51E07-6D2B-4B8F-9E14-7F0D2C6B5A02}",
      {
          {"frmObj_Navigate", {{"KeyCode", VarType::I2, true}}},
          {"frmObj_Pressed", {}},
          {"frmObj_GoNextVK", {}},
          {"frmObj_Reset", {}},
          {"frmObj_Test", {{"val", VarType::I2, true}, {"str", VarType::String, true}}},
      }};
  return info;
}

const InterfaceInfo& publisherInterface() {
  static const InterfaceInfo info{"_Publisher", "{A3C51E07-6D2B-4B8F-9E14-7F0D2C6B5A03}", {}};
  return info;
}

const InterfaceInfo& subscriberInterface() {
  static const InterfaceInfo info{"_Subscriber", "{A3C51E07-6D2B-4B8F-9E14-7F0D2C6B5A04}", {}};
  return info;
}

const automation::TypeLibrary& typeLibrary() {
  // Class entries point at the interface tables instead of copying them, which is sound only
  // because those are function-local statics. Calling activateInterface() and its three siblings
  // inside this initialiser completes their tables first, so they are also destroyed after the
  // library that points at them.
  static const automation::TypeLibrary library{
      "Halmoret",
      "{A3C51E07-6D2B-4B8F-9E14-7F0D2C6B5A00}",
      // The type library's own version, which registrations name: it
      // changes with its classes and interfaces, not with the release.
      1,
      2,
      {automation::standardLibrary(), host::sentenceLibrary(), host::lindquayLibrary()},
      {
          {"Activate", host::progid::Activate, "{A3C51E07-6D2B-4B8F-9E14-7F0D2C6B5A11}", &activateInterface(),
           {&host::configurationInterface()}},
          {"Scannable", host::progid::Scannable, "{A3C51E07-6D2B-4B8F-9E14-7F0D2C6B5A12}", &scannableInterface(),
           {&host::configurationInterface(), &host::lindquayInterface()}},
          {"Publisher", host::progid::Publisher, "{A3C51E07-6D2B-4B8F-9E14-7F0D2C6B5A13}", &publisherInterface(), {}},
          {"Subscriber", host::progid::Subscriber, "{A3C51E07-6D2B-4B8F-9E14-7F0D2C6B5A14}", &subscriberInterface(),
           {}},
      }};
  return library;
}

}  // namespace halmoret::components
