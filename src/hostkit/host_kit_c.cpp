// The host kit's C face: each C callback becomes a Callbacks entry, and a
// nonzero return becomes the error that fails the call.
#include <halmoret/hostkit/host_kit_c.h>

#include <string>

#include "automation/halmoret_c_p.h"
#include "hostkit/size_first_p.h"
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

// The structure as this library knows it, every member in order.
const SizedLayout callbacksLayout{
    "callbacks->size",
    "halmoret_host_callbacks",
    {HALMORET_SIZED_MEMBER(halmoret_host_callbacks, size), HALMORET_SIZED_MEMBER(halmoret_host_callbacks, context),
     HALMORET_SIZED_MEMBER(halmoret_host_callbacks, vk_init), HALMORET_SIZED_MEMBER(halmoret_host_callbacks, vk_pressed),
     HALMORET_SIZED_MEMBER(halmoret_host_callbacks, vk_go_next),
     HALMORET_SIZED_MEMBER(halmoret_host_callbacks, vk_remove_me),
     HALMORET_SIZED_MEMBER(halmoret_host_callbacks, communicate)},
    HALMORET_HOST_CALLBACKS_MIN_SIZE,
    sizeof(halmoret_host_callbacks)};

static_assert(offsetof(halmoret_host_callbacks, communicate) + sizeof(void*) == sizeof(halmoret_host_callbacks),
              "a member added to halmoret_host_callbacks is listed in callbacksLayout");

// The host's structure as this library knows it, read no further than its
// size: what an older, smaller one has no room for stays NULL.
halmoret_host_callbacks known(const halmoret_host_callbacks* given) {
  const std::size_t size = given->size;
  requireWholeMembers(callbacksLayout, size, "halmoret_host_kit_open");
  return readUpTo(given, size, halmoret_host_callbacks{});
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
    *kit = new halmoret_host_kit{hostkit::HostKit(hostkit::fromC(hostkit::known(callbacks)))};
  });
}

void halmoret_host_kit_close(halmoret_host_kit* kit) {
  if (kit && halmoret::automation::c::mayProceed()) delete kit;
}

}  // extern "C"
