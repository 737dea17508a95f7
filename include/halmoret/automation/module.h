#pragma once
/// \file
/// In-process server modules: shared libraries with the four entry points of
/// automation/server.h (five, with halmoret_abi_version). A module is loaded
/// once, on first use, and stays loaded for the life of the process, since
/// objects and factories it handed out may still be in use.
///
/// Threads: on the application's thread only, as the whole runtime.

#include <memory>
#include <string>
#include <string_view>

#include <halmoret/automation/automation_export.h>
#include <halmoret/automation/result.h>
#include <halmoret/automation/server.h>

namespace halmoret::automation {

/// A loaded in-process server module. CreateObject loads modules itself; a
/// host or a registration program uses this to register one by its path.
class HALMORET_AUTOMATION_EXPORT Module {
 public:
  /// The module at `path`, which must be absolute. Fails with
  ///   5   for a relative path,
  ///   53  when there is no such file,
  ///   70  when it may not be read, or when it or a folder on its path could
  ///       be changed by someone other than the user or root (file_trust.h),
  ///   321 when the file is not a module (not a regular file, not loadable),
  ///   429 when it was built for another runtime ABI version or lacks an
  ///       entry point.
  /// The pointer stays valid for the life of the process.
  static Result<Module*> load(const std::string& path);

  /// The absolute path it was loaded from.
  const std::string& path() const noexcept;

  /// The module's halmoret_register_server and halmoret_unregister_server
  /// (automation/server.h): write its classes into the registry, or remove
  /// them. Fail with the module's error, naming the module; for a module of
  /// this runtime, the registry's (Registry::update: 5, 70, 75, 321).
  Status registerServer() const;
  /// See registerServer().
  Status unregisterServer() const;
  /// A new object of class `clsid`, made by the module's factory for it;
  /// module and factory may each refuse with their own error, and a module
  /// that hands out no factory fails with 429.
  Result<ObjectPtr> createInstance(std::string_view clsid) const;
  /// True when none of the objects the module created is alive.
  bool canUnloadNow() const;

  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;
  ~Module();

 private:
  struct Impl;
  explicit Module(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

}  // namespace halmoret::automation
