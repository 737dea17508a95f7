#pragma once
// A type library: the classes a module offers and the interfaces they expose,
// as data beside the code. Registration writes it out; invoke-by-name checks
// calls against its interface descriptions.

#include <string>
#include <vector>

#include <halmoret/automation/automation_export.h>
#include <halmoret/automation/type_info.h>

namespace halmoret::automation {

struct LibraryRef {
  std::string name;
  std::string guid;

  bool operator==(const LibraryRef&) const = default;
};

struct CoClassInfo {
  std::string name;   // "Scannable"
  std::string progId; // "Halmoret.Scannable"
  std::string clsid;
  const InterfaceInfo* defaultInterface;
  std::vector<const InterfaceInfo*> implemented;
};

struct TypeLibrary {
  std::string name;     // "Halmoret"
  std::string guid;
  int major = 1;
  int minor = 0;
  std::vector<LibraryRef> references;
  std::vector<CoClassInfo> classes;
};

}  // namespace halmoret::automation

namespace halmoret::automation {
// The runtime's own library of standard automation types, which every type
// library references.
HALMORET_AUTOMATION_EXPORT const LibraryRef& standardLibrary();
}  // namespace halmoret::automation
