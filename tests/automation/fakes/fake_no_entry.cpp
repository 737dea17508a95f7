// A module that lacks one of the entry points: it cannot hand out class objects.
#include <cstddef>
#include <cstdint>

#include <halmoret/automation/server.h>

extern "C" {
__attribute__((visibility("default"))) std::int32_t halmoret_register_server(char*, std::size_t) { return 0; }
__attribute__((visibility("default"))) std::int32_t halmoret_unregister_server(char*, std::size_t) { return 0; }
__attribute__((visibility("default"))) std::int32_t halmoret_can_unload_now() { return 1; }
__attribute__((visibility("default"))) std::int32_t halmoret_abi_version() {
  return ::halmoret::automation::RuntimeAbiVersion;
}
}
