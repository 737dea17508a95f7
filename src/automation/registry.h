#pragma once
// The per-user registry of in-process servers: which module offers which
// class, the interfaces those classes expose and the modules' type libraries.
// It is one JSON file; CreateObject and ClsidFromProgId fall back to it when
// the process's own class table has no entry.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "automation/result.h"
#include "automation/type_info.h"
#include "automation/type_library.h"

namespace halmoret::automation {

struct RegisteredClass {
  std::string clsid;
  std::string progId;
  std::string name;                     // "Scannable"
  std::string library;                  // absolute path of the module
  std::string threading = "Apartment";
  std::string typeLibrary;              // GUID of the type library describing it
  std::vector<std::string> interfaces;  // IIDs, the default one first
};

struct RegisteredInterface {
  InterfaceInfo info;
  std::string library;  // the module that registered it
};

struct RegisteredTypeLibrary {
  std::string guid;
  std::string name;
  int major = 1;
  int minor = 0;
  std::vector<LibraryRef> references;
  std::string library;
};

class Registry {
 public:
  // HALMORET_REGISTRY when set, else $XDG_DATA_HOME/halmoret/registry.json,
  // else ~/.local/share/halmoret/registry.json.
  static Result<std::filesystem::path> defaultPath();

  // The registry stored at `path`; an empty one when there is no such file.
  // A file that cannot be read as a registry fails with 321 (Bad file
  // format), naming the file and what is wrong with it.
  static Result<Registry> load(const std::filesystem::path& path);

  // Writes to a temporary file beside the registry and renames it over the
  // old one, so a crash leaves either the old or the new registry.
  Status save() const;

  const std::filesystem::path& path() const noexcept { return path_; }

  // Adds the classes, interfaces and type library of the module at
  // `library`. An entry with the same ProgID, CLSID, IID or GUID, whoever
  // registered it, is replaced.
  void addServer(const TypeLibrary& typeLibrary, const std::string& library);
  // Removes every entry registered by the module at `library`; returns how
  // many classes went.
  std::size_t removeServer(const std::string& library);

  const RegisteredClass* findByProgId(std::string_view progId) const;
  const RegisteredInterface* findInterface(std::string_view iid) const;
  const RegisteredTypeLibrary* findTypeLibrary(std::string_view guid) const;

  const std::vector<RegisteredClass>& classes() const noexcept { return classes_; }
  const std::vector<RegisteredInterface>& interfaces() const noexcept { return interfaces_; }
  const std::vector<RegisteredTypeLibrary>& typeLibraries() const noexcept { return typeLibraries_; }

 private:
  explicit Registry(std::filesystem::path path) : path_(std::move(path)) {}

  std::filesystem::path path_;
  std::vector<RegisteredClass> classes_;
  std::vector<RegisteredInterface> interfaces_;
  std::vector<RegisteredTypeLibrary> typeLibraries_;
};

}  // namespace halmoret::automation
