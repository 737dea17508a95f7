// halmoret-register: writes an in-process server module's classes into the
// per-user registry, removes them again, or lists what is registered.

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include <halmoret/automation/module.h>
#include <halmoret/automation/registry.h>

namespace {

using namespace halmoret::automation;

constexpr const char* Usage =
    "Usage: halmoret-register MODULE             register the module's classes\n"
    "       halmoret-register --unregister MODULE remove the entries of MODULE, even when it is gone\n"
    "       halmoret-register --prune             remove the entries of every module that is gone\n"
    "       halmoret-register --list              list the registered classes\n"
    "       halmoret-register --help              show this text\n"
    "\n"
    "The registry is $HALMORET_REGISTRY, or else halmoret/registry.json under\n"
    "$XDG_DATA_HOME (by default ~/.local/share).\n";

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
    std::vector<std::string> libraries;
    for (const RegisteredClass& c : r.classes()) libraries.push_back(c.library);
    for (const RegisteredInterface& i : r.interfaces()) libraries.push_back(i.library);
    for (const RegisteredTypeLibrary& t : r.typeLibraries()) libraries.push_back(t.library);
    for (const std::string& library : libraries) {
      if (!gone(library) || std::any_of(pruned.begin(), pruned.end(), [&](const auto& p) { return p.first == library; }))
        continue;
      std::vector<std::string> progIds;
      for (const RegisteredClass& c : r.classes())
        if (c.library == library) progIds.push_back(c.progId);
      r.removeServer(library);
      pruned.emplace_back(library, std::move(progIds));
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

int list() {
  Result<std::filesystem::path> path = Registry::defaultPath();
  if (!path) return failed(path.error());
  Result<Registry> loaded = Registry::load(path.value());
  if (!loaded) return failed(loaded.error());
  const Registry& registry = loaded.value();

  std::cout << "Registry " << registry.path().string() << "\n";
  for (const RegisteredTypeLibrary& t : registry.typeLibraries()) {
    std::cout << "Type library " << t.name << " " << t.major << "." << t.minor << " " << t.guid << "\n"
              << "  library " << t.library << "\n";
    for (const LibraryRef& r : t.references) std::cout << "  references " << r.name << " " << r.guid << "\n";
  }
  for (const RegisteredClass& c : registry.classes()) {
    std::cout << "Class " << c.progId << " " << c.clsid << "\n"
              << "  library " << c.library << "\n"
              << "  threading " << c.threading << ", type library " << c.typeLibrary << "\n";
    for (std::size_t i = 0; i < c.interfaces.size(); ++i) listInterface(registry, c.interfaces[i], i == 0);
  }
  if (registry.classes().empty()) std::cout << "No classes registered\n";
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
  const bool unregister = args.size() == 2 && args[0] == "--unregister";
  if (unregister || (args.size() == 1 && !args[0].starts_with("-"))) {
    const std::string& module = args.back();
    if (module.empty()) return usageError("the module's path is empty");
    const std::string path = std::filesystem::absolute(module).lexically_normal().string();
    return unregister ? unregisterModule(path) : registerModule(path);
  }
  if (args.empty()) return usageError("no module given");
  return usageError("unexpected arguments");
}
