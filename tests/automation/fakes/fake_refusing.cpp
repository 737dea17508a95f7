// A module written against the plain C entry points whose class-object entry
// point refuses every class. Built three times: for this runtime's ABI
// version, for another one (FAKE_ABI_VERSION) and, without
// halmoret_abi_version, as a module of a build from before the ABI guard
// (FAKE_WITHOUT_ABI_VERSION).
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include <halmoret/automation/server.h>

#ifndef FAKE_ABI_VERSION
#define FAKE_ABI_VERSION ::halmoret::automation::RuntimeAbiVersion
#endif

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
#ifndef FAKE_WITHOUT_ABI_VERSION
__attribute__((visibility("default"))) std::int32_t halmoret_abi_version() { return FAKE_ABI_VERSION; }
#endif
}
