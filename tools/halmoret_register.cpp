// halmoret-register: writes an in-process server module's classes into the
// per-user registry, removes them again, or lists what is registered.

#include <filesystem>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <halmoret/automation/module.h>
#include <halmoret/automation/registry.h>

namespace {

using namespace halmoret::automation;

constexpr const char* Usage =
    "Usage: halmoret-register MODULE             register the module's classes\n"
    "       halmoret-register --unregister MODULE remove the module's classes\n"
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

// How many entries the registry holds; none when it cannot be read (the
// module's own call then fails and says why).
std::optional<std::size_t> registryEntries() {
  Result<std::filesystem::path> path = Registry::defaultPath();
  if (!path) return std::nullopt;
  Result<Registry> registry = Registry::load(path.value());
  if (!registry) return std::nullopt;
  const Registry& r = registry.value();
  return r.classes().size() + r.interfaces().size() + r.typeLibraries().size();
}

int serve(const std::string& argument, bool unregister) {
  const std::string path = std::filesystem::absolute(argument).lexically_normal().string();
  Result<Module*> module = Module::load(path);
  if (!module) return failed(module.error());
  // The module removes its own entries and does not say how many it found:
  // the registry before and after tells whether it had any.
  const std::optional<std::size_t> before = unregister ? registryEntries() : std::nullopt;
  const Status done = unregister ? module.value()->unregisterServer() : module.value()->registerServer();
  if (!done) return failed(done.error());
  if (unregister && before && before == registryEntries()) {
    std::cout << "Not registered: " << path << " (nothing removed from " << Registry::defaultPath().value().string()
              << ")\n";
    return 0;
  }
  std::cout << (unregister ? "Unregistered " : "Registered ") << path << "\n";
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
  if (args.size() == 2 && args[0] == "--unregister") return serve(args[1], true);
  if (args.size() == 1 && !args[0].starts_with("-")) return serve(args[0], false);
  if (args.empty()) return usageError("no module given");
  return usageError("unexpected arguments");
}
