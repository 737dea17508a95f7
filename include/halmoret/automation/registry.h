#pragma once
/// \file
/// The per-user registry of in-process servers: which module offers which
/// class, the interfaces those classes expose and the modules' type libraries.
/// It is one JSON file; CreateObject and ClsidFromProgId fall back to it when
/// the process's own class table has no entry.
///
/// Threads: on the application's thread only, as the whole runtime; other
/// processes may read and write the same file at the same time (see
/// Registry::update).

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <halmoret/automation/automation_export.h>
#include <halmoret/automation/result.h>
#include <halmoret/automation/type_info.h>
#include <halmoret/automation/type_library.h>

namespace halmoret::automation {

/// A class as the registry records it.
struct RegisteredClass {
  std::string clsid;                    ///< "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"
  std::string progId;                   ///< "Halmoret.Scannable"
  std::string name;                     ///< "Scannable"
  std::string library;                  ///< absolute path of the module
  std::string threading = "Apartment";  ///< the threading model recorded for the class
  std::string typeLibrary;              ///< GUID of the type library describing it
  std::vector<std::string> interfaces;  ///< IIDs, the default one first

  bool operator==(const RegisteredClass&) const = default;  ///< Equal in every member.
};

/// An interface as the registry records it.
struct RegisteredInterface {
  InterfaceInfo info;   ///< its name, IID and members
  std::string library;  ///< the module that registered it

  bool operator==(const RegisteredInterface&) const = default;  ///< Equal in every member.
};

/// A type library as the registry records it.
struct RegisteredTypeLibrary {
  std::string guid;                    ///< its GUID
  std::string name;                    ///< "Halmoret"
  int major = 1;                       ///< version, major
  int minor = 0;                       ///< version, minor
  std::vector<LibraryRef> references;  ///< the libraries it refers to
  std::string library;                 ///< absolute path of the module that registered it

  bool operator==(const RegisteredTypeLibrary&) const = default;  ///< Equal in every member.
};

/// The contents of one registry file. A value: load() reads it, the
/// changes are the caller's until update() writes them. Lookups, comparing
/// and writing take time in proportion to the number of entries, or less.
///
/// Threads: the runtime is used from one thread, the application's (the one
/// that runs its event loop); calls from any other thread are refused at the
/// invoke and CreateObject boundaries. The registry's shared cache relies on
/// that rule and takes no lock of its own. Other processes may read and
/// write the same registry file at any time: writers lock each other out and
/// readers notice every change (see current() and update()).
class HALMORET_AUTOMATION_EXPORT Registry {
 public:
  /// The largest registry file read or written, 1 GiB: a million classes
  /// of one interface each, as the registration benchmark makes them, take
  /// about 0.95 GB. A larger one is refused with 321 without being read.
  static constexpr std::size_t MaxFileSize = std::size_t{1} << 30;
  /// How long a writer waits for other processes' locks before it fails.
  static constexpr int LockWaitSeconds = 5;

  /// HALMORET_REGISTRY when set, else $XDG_DATA_HOME/halmoret/registry.json,
  /// else ~/.local/share/halmoret/registry.json. A relative HALMORET_REGISTRY
  /// fails with 5, as a relative module path does.
  static Result<std::filesystem::path> defaultPath();

  /// The folder of the registrations installed with the modules, one
  /// registry file per module: HALMORET_SYSTEM_REGISTRY when set (absolute;
  /// relative fails with 5), else the library folder's
  /// halmoret/registrations.
  static Result<std::filesystem::path> systemFolder();

  /// The registry stored at `path`; an empty one when there is no such file.
  /// Fails, naming the file, with 70 when it may not be read or when it or a
  /// folder on its path could be changed by someone other than the user or
  /// root (file_trust.h), with 321 (Bad file format) when it is not a
  /// registry (not JSON, a key twice in one object, nested deeper than the
  /// format, larger than MaxFileSize), saying what is wrong, and with 75
  /// when reading fails.
  static Result<Registry> load(const std::filesystem::path& path);

  /// The registry at defaultPath(), parsed once and shared, so a lookup
  /// costs one stat() and no reading. It is read again once the file is
  /// another one, or its size or modification or change time differ from
  /// when it was read; a file changed within moments of being read is read
  /// again until it has stood still for a while, since file times are
  /// coarse. So every change, by a writer in any process or by hand, is
  /// seen at the next call after it. The registry returned stays the same
  /// object while its entries stay the same. Fails as defaultPath() and
  /// load() do.
  static Result<std::shared_ptr<const Registry>> current();

  /// The registrations installed with the modules: each trusted file of
  /// systemFolder() ending in ".json", in the order of their names, parsed
  /// once and read again when changed, as current() does. A file is
  /// trusted only when it and every folder above it are owned by root and
  /// writable by no one else; one that is not, or is no registry, is left
  /// out and named in `refused` with the reason (when given). A user's
  /// entry of the same ProgID or CLSID hides a system one (see find()).
  static Result<std::vector<std::shared_ptr<const Registry>>> system(std::vector<std::string>* refused = nullptr);

  /// A class find() found, with the registry that holds it.
  struct Found {
    std::shared_ptr<const Registry> registry;  ///< the registry of the entry
    const RegisteredClass* entry = nullptr;    ///< valid while `registry` is held
  };
  /// The class registered under `progId`, in the user's registry
  /// (current()) or else in an installed registration (system()) whose
  /// CLSID the user's registry does not have; {nullptr, nullptr} when
  /// neither has it. Fails as current() and system() do.
  static Result<Found> find(std::string_view progId);

  /// Reads the registry at `path`, lets `change` edit it and writes it back
  /// when its entries changed (in any order), all under an exclusive lock
  /// (flock) on the file "<real path>.lock" beside it, so that concurrent
  /// writers never lose each other's entries; a lock file removed or
  /// replaced while it was held is noticed before the write, which takes
  /// the new one first or, when another writer holds it, starts over. Writers that find the lock busy wait in
  /// line for it, taking it in the order they came. The new contents go to a staging file of a name no
  /// one can guess beside the registry and are renamed over it only when
  /// complete, so a crash leaves either the old or the new registry. A
  /// registry that is a symbolic link (owned by the user or root) is
  /// written through to the file it names, which must exist.
  /// `change` is called again, with the registry as read then, when the
  /// write starts over.
  /// Fails as load() does; with 75 naming the file when writing fails, when
  /// the lock file is a symbolic link, or when other processes hold the
  /// lock for LockWaitSeconds; with 70 when the folder could be changed by
  /// someone else or the registry is a link of another user's.
  static Status update(const std::filesystem::path& path, const std::function<void(Registry&)>& change);

  Registry(const Registry& other);             ///< A copy of every entry.
  Registry(Registry&& other) noexcept;         ///< Takes the entries; `other` may then only be assigned or destroyed.
  Registry& operator=(const Registry& other);  ///< A copy of every entry.
  Registry& operator=(Registry&& other) noexcept;  ///< Takes the entries, as the move constructor.
  ~Registry();

  /// The file it was loaded from and is written to.
  const std::filesystem::path& path() const noexcept;

  /// Adds the classes, interfaces and type library of the module at
  /// `library`. An entry with the same ProgID, CLSID, IID or GUID, whoever
  /// registered it, is replaced.
  void addServer(const TypeLibrary& typeLibrary, const std::string& library);
  /// Removes every entry registered by the module at `library`; returns how
  /// many classes went.
  std::size_t removeServer(const std::string& library);
  /// Makes every entry registered by the module at `from` one of the module
  /// at `to`, as when the module is installed elsewhere than it was built;
  /// returns how many classes moved.
  std::size_t relocateServer(const std::string& from, const std::string& to);

  /// The class registered under `progId` (exact, case-sensitive), or
  /// nullptr; the registry's, valid until it next changes.
  const RegisteredClass* findByProgId(std::string_view progId) const;
  /// The class registered under `clsid`, or nullptr; valid as findByProgId's.
  const RegisteredClass* findByClsid(std::string_view clsid) const;
  /// The interface with IID `iid`, or nullptr; valid as findByProgId's.
  const RegisteredInterface* findInterface(std::string_view iid) const;

  /// Every registered class.
  const std::vector<RegisteredClass>& classes() const noexcept;
  /// Every registered interface.
  const std::vector<RegisteredInterface>& interfaces() const noexcept;
  /// Every registered type library.
  const std::vector<RegisteredTypeLibrary>& typeLibraries() const noexcept;

  /// Whether both hold the same entries, in whatever order.
  bool sameEntries(const Registry& other) const;

 private:
  friend struct RegistryFormat;
  struct Impl;
  explicit Registry(std::filesystem::path path);

  std::unique_ptr<Impl> impl_;
};

}  // namespace halmoret::automation
