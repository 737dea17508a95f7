#pragma once
/// \file
/// A type library: the classes a module offers and the interfaces they expose,
/// as data beside the code. Registration writes it out; invoke-by-name checks
/// calls against its interface descriptions.
///
/// Threads: plain values, used on the application's thread as the whole
/// runtime.

#include <string>
#include <vector>

#include <halmoret/automation/automation_export.h>
#include <halmoret/automation/type_info.h>

namespace halmoret::automation {

/// A type library another one refers to, by name and GUID.
struct LibraryRef {
  std::string name;  ///< "StdAutomation"
  std::string guid;  ///< its GUID

  bool operator==(const LibraryRef&) const = default;  ///< Equal in every member.
};

/// A creatable class of a type library.
struct CoClassInfo {
  std::string name;   ///< "Scannable"
  std::string progId; ///< "Halmoret.Scannable"
  std::string clsid;   ///< "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  const InterfaceInfo* defaultInterface;          ///< not owned; lives as long as the library
  std::vector<const InterfaceInfo*> implemented;  ///< the other interfaces, not owned
};

/// What a module offers, as registration writes it out.
struct TypeLibrary {
  std::string name;     ///< "Halmoret"
  std::string guid;     ///< its GUID
  int major = 1;        ///< version, major
  int minor = 0;        ///< version, minor
  std::vector<LibraryRef> references;  ///< the libraries it refers to, standardLibrary() among them
  std::vector<CoClassInfo> classes;    ///< its creatable classes
};

}  // namespace halmoret::automation

namespace halmoret::automation {
/// The runtime's own library of standard automation types, which every type
/// library references.
HALMORET_AUTOMATION_EXPORT const LibraryRef& standardLibrary();
}  // namespace halmoret::automation
