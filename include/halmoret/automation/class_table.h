#pragma once
// The classes a process can create by ProgID: ProgID <-> CLSID <-> factory.
// A host adds its own in-process classes here; CreateObject looks here first,
// then in the per-user registry of modules. On the application's thread
// only (automation/object.h): CreateObject and ClsidFromProgId fail with
// errc::WrongThread (1000) on any other.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <halmoret/automation/object.h>
#include <halmoret/automation/result.h>

namespace halmoret::automation {

struct ClassInfo {
  std::string progId;  // "Halmoret.Scannable"
  std::string clsid;   // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  // Creates an instance; throws Error when creation fails.
  std::function<ObjectPtr()> create;
};

class ClassTable {
 public:
  // The process's own table.
  static ClassTable& process();

  /// Which add() put an entry in the table, for removing only one's own.
  using Registration = std::uint64_t;

  /// Adds `info`, replacing an entry with the same ProgID; the registration
  /// it makes, never given before in this process.
  Registration add(ClassInfo info);
  void remove(std::string_view progId);
  /// Removes the entry under `progId` only while it is the one `registration`
  /// added: a later add() under the same ProgID, by someone else, stays.
  void remove(std::string_view progId, Registration registration);
  const ClassInfo* findByProgId(std::string_view progId) const;
  std::vector<ClassInfo> entries() const;

 private:
  struct Entry {
    ClassInfo info;
    Registration registration;
  };
  std::vector<Entry> classes_;
  Registration last_ = 0;
};

/// A new object of the class registered under `progId` (exact, case-sensitive),
/// in the process's table or else in the per-user registry (automation/registry.h),
/// whose module is loaded on first use. Fails with 429 naming the ProgID when
/// no class is registered, with the registry's error when it cannot be read
/// (Registry::load), with the loader's error when the module cannot be loaded
/// (Module::load), with the class's own error when its creation fails, or
/// with 1000 off the application's thread.
[[nodiscard]] Result<ObjectPtr> CreateObject(std::string_view progId);

/// The CLSID registered for `progId`, in the process's table or else in the
/// registry; 429 naming the ProgID when there is none, the registry's error,
/// or 1000 off the application's thread.
[[nodiscard]] Result<std::string> ClsidFromProgId(std::string_view progId);

}  // namespace halmoret::automation
