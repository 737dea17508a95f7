#pragma once
/// \file
/// The classes a process can create by ProgID: ProgID <-> CLSID <-> factory.
/// A host adds its own in-process classes here; CreateObject looks here first,
/// then in the per-user registry of modules.
///
/// Threads: the table and CreateObject are used on the application's thread
/// only, as every object they make; CreateObject and ClsidFromProgId fail
/// with errc::WrongThread (1000) on any other.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <halmoret/automation/automation_export.h>
#include <halmoret/automation/object.h>
#include <halmoret/automation/result.h>

namespace halmoret::automation {

/// A class the process can create: its names and its factory.
struct ClassInfo {
  std::string progId;  ///< "Halmoret.Scannable"
  std::string clsid;   ///< "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  /// Creates an instance, which the caller then owns (shares); throws Error
  /// when creation fails.
  std::function<ObjectPtr()> create;
};

/// The classes registered in this process, by ProgID.
class HALMORET_AUTOMATION_EXPORT ClassTable {
 public:
  /// The process's own table, which lives as long as the process.
  static ClassTable& process();

  /// Which add() put an entry in the table, for removing only one's own.
  using Registration = std::uint64_t;

  /// Adds `info`, replacing an entry with the same ProgID; the registration
  /// it makes, never given before in this process.
  Registration add(ClassInfo info);
  /// Removes the entry of `progId` (exact, case-sensitive), if there is one.
  void remove(std::string_view progId);
  /// Removes the entry under `progId` only while it is the one `registration`
  /// added: a later add() under the same ProgID, by someone else, stays.
  void remove(std::string_view progId, Registration registration);
  /// The entry of `progId` (exact, case-sensitive), or nullptr. The pointer
  /// is the table's, valid until the table next changes.
  const ClassInfo* findByProgId(std::string_view progId) const;
  /// A copy of every entry, in the order they were added.
  std::vector<ClassInfo> entries() const;

  /// An empty table; CreateObject looks only in process().
  ClassTable();
  ClassTable(const ClassTable&) = delete;
  ClassTable& operator=(const ClassTable&) = delete;
  ~ClassTable();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// A new object of the class registered under `progId` (exact, case-sensitive),
/// in the process's table or else in the per-user registry (automation/registry.h),
/// whose module is loaded on first use. Fails with 429 naming the ProgID when
/// no class is registered, with the registry's error when it cannot be read
/// (Registry::load), with the loader's error when the module cannot be loaded
/// (Module::load), with the class's own error when its creation fails, or
/// with 1000 off the application's thread.
[[nodiscard]] HALMORET_AUTOMATION_EXPORT Result<ObjectPtr> CreateObject(std::string_view progId);

/// The CLSID registered for `progId`, in the process's table or else in the
/// registry; 429 naming the ProgID when there is none, the registry's error,
/// or 1000 off the application's thread.
[[nodiscard]] HALMORET_AUTOMATION_EXPORT Result<std::string> ClsidFromProgId(std::string_view progId);

}  // namespace halmoret::automation
