// A module that lacks one of the four entry points: it cannot hand out class objects.
#include <cstddef>
#include <cstdint>

extern "C" {
__attribute__((visibility("default"))) std::int32_t halmoret_register_server(char*, std::size_t) { return 0; }
__attribute__((visibility("default"))) std::int32_t halmoret_unregister_server(char*, std::size_t) { return 0; }
__attribute__((visibility("default"))) std::int32_t halmoret_can_unload_now() { return 1; }
}
