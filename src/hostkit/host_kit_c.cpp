// The host kit's C face: each C callback becomes a Callbacks entry, and a
// nonzero return becomes the error that fails the call.
#include <halmoret/hostkit/host_kit_c.h>

#include <cstring>
#include <memory>
#include <string>

#include "automation/halmoret_c_p.h"
#include <halmoret/hostkit/host_kit.h>

struct halmoret_host_kit {
  halmoret::hostkit::HostKit kit;
};

namespace halmoret::hostkit {

namespace {

void check(std::int32_t number) {
  if (number != 0) throw automation::Error(number);
}

// A callback on the identity alone, or nothing when the host gave none.
std::function<void(const std::string&)> withIdentity(void* context, std::int32_t (*callback)(void*, const char*)) {
  if (!callback) return {};
  return [context, callback](const std::string& id) { check(callback(context, id.c_str())); };
}

// The host's structure as this library knows it: what an older, smaller one
// has no room for stays NULL.
halmoret_host_callbacks known(const halmoret_host_callbacks& given) {
  const std::size_t size = given.size;
  const auto refuse = [&](const std::string& why) {
    return automation::Error(automation::errc::InvalidCall,
                             "halmoret_host_kit_open: callbacks->size is " + std::to_string(size) + ", " + why);
  };
  if (size < HALMORET_HOST_CALLBACKS_MIN_SIZE)
    throw refuse("below the smallest structure (" + std::to_string(HALMORET_HOST_CALLBACKS_MIN_SIZE) +
                 "): set it to sizeof(halmoret_host_callbacks)");
  if (size > sizeof(halmoret_host_callbacks))
    throw refuse("larger than this library's structure (" + std::to_string(sizeof(halmoret_host_callbacks)) +
                 "): the host was built for a newer release");
  halmoret_host_callbacks out{};
  std::memcpy(&out, &given, size);
  return out;
}

Callbacks fromC(const halmoret_host_callbacks& c) {
  Callbacks out;
  if (c.vk_init)
    out.VKInit = [c](std::int16_t kind, const std::string& version, const std::string& id) {
      check(c.vk_init(c.context, kind, version.c_str(), id.c_str()));
    };
  out.VKPressed = withIdentity(c.context, c.vk_pressed);
  out.VKGoNext = withIdentity(c.context, c.vk_go_next);
  out.VKRemoveMe = withIdentity(c.context, c.vk_remove_me);
  if (c.communicate)
    out.Communicate = [c](const std::string& text, const std::string& id) {
      check(c.communicate(c.context, text.c_str(), id.c_str()));
    };
  return out;
}

}  // namespace

}  // namespace halmoret::hostkit

extern "C" {

int32_t halmoret_host_kit_open(const halmoret_host_callbacks* callbacks, halmoret_host_kit** kit) {
  using namespace halmoret;
  if (kit) *kit = nullptr;
  return automation::c::run([&] {
    automation::c::requireArgument(callbacks, "halmoret_host_kit_open", "callbacks");
    automation::c::requireArgument(kit, "halmoret_host_kit_open", "kit");
    *kit = new halmoret_host_kit{hostkit::HostKit(hostkit::fromC(hostkit::known(*callbacks)))};
  });
}

void halmoret_host_kit_close(halmoret_host_kit* kit) {
  if (kit && halmoret::automation::c::mayProceed()) delete kit;
}

}  // extern "C"
