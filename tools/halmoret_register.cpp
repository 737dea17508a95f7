// halmoret-register: writes an in-process server module's classes into the
// per-user registry, removes them again, or lists what is registered there
// and in the registrations installed with the modules.

#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <halmoret/automation/module.h>
#include <halmoret/automation/registry.h>

namespace {

using namespace halmoret::automation;

constexpr const char* Usage =
    "Usage: halmoret-register MODULE             register the module's classes\n"
    "       halmoret-register --unregister MODULE remove the entries of MODULE, even when it is gone\n"
    "       halmoret-register --prune             remove the entries of every module that is gone\n"
    "       halmoret-register --list              list the registered classes, the user's and the installed\n"
    "       halmoret-register --write-registration MODULE INSTALLED FILE\n"
    "                                             write the module's registration as a package installs it\n"
    "       halmoret-register --help              show this text\n"
    "\n"
    "The registry is $HALMORET_REGISTRY, or else halmoret/registry.json under\n"
    "$XDG_DATA_HOME (by default ~/.local/share). The installed registrations are\n"
    "the files of $HALMORET_SYSTEM_REGISTRY, or else of the library folder's\n"
    "halmoret/registrations; the user's entries hide installed ones of the same\n"
    "ProgID or CLSID.\n";

int failed(const Error& error) {
  std::cerr << "halmoret-register: " << toString(error) << "\n";
  return 1;
}

int usageError(std::string_view what) {
  std::cerr << "halmoret-register: " << what << "\n" << Usage;
  return 2;
}

std::size_t entries(const Registry& r) { return r.classes().size() + r.interfaces().size() + r.typeLibraries().size(); }

// The module's own code registers it, so it must load.
int registerModule(const std::string& path) {
  Result<Module*> module = Module::load(path);
  if (!module) return failed(module.error());
  if (const Status done = module.value()->registerServer(); !done) return failed(done.error());
  std::cout << "Registered " << path << "\n";
  return 0;
}

// The entries are removed by the path they were registered under, without
// loading the module, so that those of a module that is gone or broken go
// too. A module registers itself under its real path: the path given, and
// that path with its links resolved as far as it exists, are both tried.
int unregisterModule(const std::string& path) {
  Result<std::filesystem::path> registry = Registry::defaultPath();
  if (!registry) return failed(registry.error());
  std::error_code ignored;
  const std::string real = std::filesystem::weakly_canonical(path, ignored).string();
  bool removed = false;
  const Status done = Registry::update(registry.value(), [&](Registry& r) {
    const std::size_t before = entries(r);
    r.removeServer(path);
    if (!real.empty() && real != path) r.removeServer(real);
    removed = entries(r) != before;
  });
  if (!done) return failed(done.error());
  if (removed) std::cout << "Unregistered " << path << "\n";
  else std::cout << "Not registered: " << path << " (nothing removed from " << registry.value().string() << ")\n";
  return 0;
}

// Whether the module file at `library` is gone, as opposed to there but
// unreadable or refused, whose entries stay.
bool gone(const std::string& library) {
  std::error_code error;
  return !std::filesystem::exists(library, error) && !error;
}

int prune() {
  Result<std::filesystem::path> registry = Registry::defaultPath();
  if (!registry) return failed(registry.error());
  // Each gone module with the ProgIDs of its classes, in registry order.
  std::vector<std::pair<std::string, std::vector<std::string>>> pruned;
  const Status done = Registry::update(registry.value(), [&](Registry& r) {
    pruned.clear();  // the registry as read now, should this be a second try
    std::vector<std::string> libraries;
    std::unordered_set<std::string> seen;
    auto note = [&](const std::string& library) {
      if (seen.insert(library).second) libraries.push_back(library);
    };
    for (const RegisteredClass& c : r.classes()) note(c.library);
    for (const RegisteredInterface& i : r.interfaces()) note(i.library);
    for (const RegisteredTypeLibrary& t : r.typeLibraries()) note(t.library);
    std::map<std::string, std::vector<std::string>> progIds;
    for (const RegisteredClass& c : r.classes()) progIds[c.library].push_back(c.progId);
    for (const std::string& library : libraries) {
      if (!gone(library)) continue;
      r.removeServer(library);
      pruned.emplace_back(library, std::move(progIds[library]));
    }
  });
  if (!done) return failed(done.error());
  for (const auto& [library, progIds] : pruned) {
    std::cout << "Removed the entries of " << library << ", which is gone";
    for (std::size_t i = 0; i < progIds.size(); ++i) std::cout << (i ? ", " : ": ") << progIds[i];
    std::cout << "\n";
  }
  if (pruned.empty()) std::cout << "Nothing to prune: every module in " << registry.value().string() << " is there\n";
  return 0;
}

void listInterface(const Registry& registry, const std::string& iid, bool isDefault) {
  const RegisteredInterface* entry = registry.findInterface(iid);
  if (!entry) {
    std::cout << "  interface " << iid << " (not registered)\n";
    return;
  }
  std::cout << "  interface " << entry->info.name << " " << iid << (isDefault ? " (default)" : "") << "\n";
  for (const MemberInfo& m : entry->info.members) std::cout << "    " << signature(m) << "\n";
}

// One registry's entries, each class marked when an entry of the user's
// registry hides it.
void listRegistry(const Registry& registry, const Registry* user) {
  for (const RegisteredTypeLibrary& t : registry.typeLibraries()) {
    std::cout << "Type library " << t.name << " " << t.major << "." << t.minor << " " << t.guid << "\n"
              << "  library " << t.library << "\n";
    for (const LibraryRef& r : t.references) std::cout << "  references " << r.name << " " << r.guid << "\n";
  }
  for (const RegisteredClass& c : registry.classes()) {
    const bool hidden = user && (user->findByProgId(c.progId) || user->findByClsid(c.clsid));
    std::cout << "Class " << c.progId << " " << c.clsid << (hidden ? " (hidden by the user's registry)" : "") << "\n"
              << "  library " << c.library << "\n"
              << "  threading " << c.threading << ", type library " << c.typeLibrary << "\n";
    for (std::size_t i = 0; i < c.interfaces.size(); ++i) listInterface(registry, c.interfaces[i], i == 0);
  }
}

int list() {
  Result<std::filesystem::path> path = Registry::defaultPath();
  if (!path) return failed(path.error());
  Result<Registry> loaded = Registry::load(path.value());
  if (!loaded) return failed(loaded.error());
  const Registry& user = loaded.value();
  std::vector<std::string> refused;
  Result<std::vector<std::shared_ptr<const Registry>>> installed = Registry::system(&refused);
  if (!installed) return failed(installed.error());

  std::size_t classes = user.classes().size();
  std::cout << "Registry " << user.path().string() << " (the user's)\n";
  listRegistry(user, nullptr);
  for (const std::shared_ptr<const Registry>& system : installed.value()) {
    std::cout << "Registry " << system->path().string() << " (installed)\n";
    listRegistry(*system, &user);
    classes += system->classes().size();
  }
  for (const std::string& why : refused) std::cout << "Not used: " << why << "\n";
  if (classes == 0) std::cout << "No classes registered\n";
  return 0;
}

// The registration file a package installs beside the module: what the
// module's own code registers, with the path it is installed at.
int writeRegistration(const std::string& module, const std::string& installed, const std::string& file) {
  if (!std::filesystem::path(installed).is_absolute()) return usageError("the installed path must be absolute");
  std::error_code error;
  std::filesystem::remove(file, error);
  ::setenv("HALMORET_REGISTRY", file.c_str(), 1);
  Result<Module*> loaded = Module::load(module);
  if (!loaded) return failed(loaded.error());
  if (const Status done = loaded.value()->registerServer(); !done) return failed(done.error());
  // The file holds the module's entries alone, under the path it was loaded from.
  const Status moved = Registry::update(file, [&](Registry& r) {
    std::unordered_set<std::string> built;
    for (const RegisteredTypeLibrary& t : r.typeLibraries()) built.insert(t.library);
    for (const std::string& library : built) r.relocateServer(library, installed);
  });
  if (!moved) return failed(moved.error());
  std::filesystem::remove(file + ".lock", error);
  std::cout << "Wrote " << file << " for " << installed << "\n";
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
    std::cout << Usage;
    return 0;
  }
  if (args.size() == 1 && args[0] == "--list") return list();
  if (args.size() == 1 && args[0] == "--prune") return prune();
  if (args.size() == 4 && args[0] == "--write-registration") {
    const std::string module = std::filesystem::absolute(args[1]).lexically_normal().string();
    return writeRegistration(module, args[2], std::filesystem::absolute(args[3]).string());
  }
  const bool unregister = args.size() == 2 && args[0] == "--unregister";
  if (unregister || (args.size() == 1 && !args[0].starts_with("-"))) {
    const std::string& module = args.back();
    if (module.empty()) return usageError("the module's path is empty");
    const std::string path = std::filesystem::absolute(module).lexically_normal().string();
    return unregister ? unregisterModule(path) : registerModule(path);
  }
  if (args.empty()) return usageError("no module given");
  for (const std::string& arg : args)
    if (arg.starts_with("-") && arg != "--unregister" && arg != "--write-registration")
      return usageError("unknown option " + arg);
  return usageError("unexpected arguments");
}
