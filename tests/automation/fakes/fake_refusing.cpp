// A module whose class-object entry point refuses every class, written
// against the plain C entry points.
#include <cstddef>
#include <cstdint>
#include <cstdio>

extern "C" {
__attribute__((visibility("default"))) std::int32_t halmoret_register_server(char*, std::size_t) { return 0; }
__attribute__((visibility("default"))) std::int32_t halmoret_unregister_server(char*, std::size_t) { return 0; }
__attribute__((visibility("default"))) std::int32_t halmoret_can_unload_now() { return 1; }
__attribute__((visibility("default"))) std::int32_t halmoret_get_class_object(const char* clsid, void** factory,
                                                                              char* text, std::size_t size) {
  *factory = nullptr;
  std::snprintf(text, size, "class %s is not available", clsid);
  return 429;
}
}
