/*
 * Describes, as static tables, the methods and parameters of the host's automation interfaces, and
 * names two type libraries by name and identifier. Each function builds its table on the first
 * call and returns a reference to that same object afterwards, so callers may keep the reference.
 * The tables hold data only; calls are made elsewhere.
 */
#include <halmoret/host/host_interfaces.h>

namespace halmoret::host {

using automation::InterfaceInfo;
using automation::VarType;

const InterfaceInfo& classIdInterface() {
  static const InterfaceInfo info{"_clsClassID", "{0B7E3F12-8C4A-4D61-A2F9-5E1B7C3D9A01}",
                                  {{"GetClassID", {{"ProgID", VarType::String}}}}};
  return info;
}

// The `true` after a type marks a parameter passed by reference, and it has to agree with how Hub
// wraps its arguments: VKInit takes Kind and Version by value and CLSID by reference.
const InterfaceInfo& hubInterface() {
  static const InterfaceInfo info{
      "_clsWexmoor",
      "{0B7E3F12-8C4A-4D61-A2F9-5E1B7C3D9A02}",
      {
          {"VKInit", {{"Kind", VarType::I2}, {"Version", VarType::String}, {"CLSID", VarType::String, true}}},
          {"VKPressed", {{"CLSID", VarType::String, true}}},
          {"VKGoNext", {{"CLSID", VarType::String, true}}},
          {"VKRemoveMe", {{"CLSID", VarType::String, true}}},
      }};
  return info;
}

// Both strings go by reference, text before identity, the order in which Communicate passes them.
const InterfaceInfo& sentenceInterface() {
  static const InterfaceInfo info{
      "_Sentence",
      "{0B7E3F12-8C4A-4D61-A2F9-5E1B7C3D9A03}",
      {{"Communicate", {{"Text", VarType::String, true}, {"CLSID", VarType::String, true}}}}};
  return info;
}

const InterfaceInfo& configurationInterface() {
  static const InterfaceInfo info{
      "Configuration",
      "{6E0C2A41-5B7D-4F1E-9C3A-2D8B4F6A1C01}",
      {{"Configure", {{"Data", VarType::String}, {"PubID", VarType::String}}}}};
  return info;
}

// No parameter is marked by reference here, so a handler gets values only. CloseVK and HideVK have
// empty parameter lists.
const InterfaceInfo& lindquayInterface() {
  static const InterfaceInfo info{
      "clsLindquay",
      "{6E0C2A41-5B7D-4F1E-9C3A-2D8B4F6A1C02}",
      {
          {"Timer", {{"ID", VarType::I2}, {"CLSID", VarType::String}, {"nType", VarType::I2}}},
          {"SetColor", {{"BgColor", VarType::I4}, {"FgColor", VarType::I4}, {"DirectedScanning", VarType::I2}}},
          {"NextVK", {{"CLSID", VarType::String}}},
          {"CloseVK", {}},
          {"HideVK", {}},
      }};
  return info;
}

// The library's identifier is separate from those of the interfaces above.
const automation::LibraryRef& sentenceLibrary() {
  static const automation::LibraryRef ref{"Sentence", "{6E0C2A41-5B7D-4F1E-9C3A-2D8B4F6A1C10}"};
  return ref;
}

const automation::LibraryRef& lindquayLibrary() {
  static const automation::LibraryRef ref{"Lindquay", "{6E0C2A41-5B7D-4F1E-9C3A-2D8B4F6A1C20}"};
  return ref;
}

}  // namespace halmoret::host
