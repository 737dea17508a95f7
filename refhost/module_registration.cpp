#include "refhost/module_registration.h"

#include <cstdlib>

#include "automation/module.h"

namespace halmoret::refhost {

automation::Status registerModule(const std::filesystem::path& module, const std::filesystem::path& buildRegistry) {
  const char* chosen = std::getenv("HALMORET_REGISTRY");
  if (!chosen || !*chosen) setenv("HALMORET_REGISTRY", buildRegistry.c_str(), 1);
  automation::Result<automation::Module*> loaded = automation::Module::load(module.string());
  if (!loaded) return loaded.error();
  return loaded.value()->registerServer();
}

}  // namespace halmoret::refhost
