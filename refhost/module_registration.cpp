#include "refhost/module_registration.h"

#include <cstdlib>
#include <system_error>

#include <halmoret/automation/module.h>

namespace halmoret::refhost {

namespace fs = std::filesystem;

namespace {

// An absolute directory from the environment, or empty.
fs::path absoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (!value || !fs::path(value).is_absolute()) return {};
  return value;
}

fs::path cacheFolder() {
  if (fs::path cache = absoluteFromEnvironment("XDG_CACHE_HOME"); !cache.empty()) return cache / "halmoret";
  if (fs::path home = absoluteFromEnvironment("HOME"); !home.empty()) return home / ".cache" / "halmoret";
  return fs::temp_directory_path() / "halmoret";
}

// The program's folder, and the module built beside it when it runs in the
// build tree. Both paths are relative to the program, so neither tree's place
// is written into the program.
fs::path programFolder() {
  std::error_code ec;
  return fs::canonical("/proc/self/exe", ec).parent_path();
}

fs::path builtModule(const fs::path& folder) { return (folder / HALMORET_MODULE_FROM_BUILT_HOST).lexically_normal(); }

}  // namespace

bool runsInBuildTree() { return fs::exists(builtModule(programFolder())); }

fs::path installedDocumentation() {
  return (programFolder() / HALMORET_DOCS_FROM_INSTALLED_HOST).lexically_normal();
}

HostFiles locateHostFiles() {
  std::error_code ec;
  const fs::path folder = programFolder();
  if (const fs::path built = builtModule(folder); fs::exists(built))
    return {built, folder / "halmoret-registry.json", folder / "halmoret-demo.png"};
  const fs::path cache = cacheFolder();
  fs::create_directories(cache, ec);  // a failure shows where the files are written
  return {(folder / HALMORET_MODULE_FROM_INSTALLED_HOST).lexically_normal(), cache / "halmoret-host-registry.json",
          cache / "halmoret-demo.png"};
}

automation::Status registerModule(const fs::path& module, const fs::path& ownRegistry) {
  const char* chosen = std::getenv("HALMORET_REGISTRY");
  if (!chosen || !*chosen) setenv("HALMORET_REGISTRY", ownRegistry.c_str(), 1);
  automation::Result<automation::Module*> loaded = automation::Module::load(module.string());
  if (!loaded) return loaded.error();
  return loaded.value()->registerServer();
}

}  // namespace halmoret::refhost
