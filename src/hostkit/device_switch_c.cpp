// The device switch's C face: the configuration copied into the C++ one,
// switch events handed to the C callbacks.
#include <halmoret/hostkit/device_switch_c.h>

#include <cstddef>
#include <cstring>
#include <stdexcept>

#include "automation/halmoret_c_p.h"
#include <halmoret/automation/error.h>
#include <halmoret/hostkit/device_switch.h>
#include <halmoret/hostkit/scanner_c.h>

// A handle reaches the caller only once device is set, so the functions below use it without
// testing it for null.
struct halmoret_device_switch {
  std::unique_ptr<halmoret::hostkit::DeviceSwitch> device;
};

namespace halmoret::hostkit {

namespace {

using automation::Error;
namespace errc = automation::errc;

// The least size a caller may state: up to the end of context, the last member filled in below,
// with no tail padding counted.
constexpr std::size_t ConfigSize = offsetof(halmoret_device_switch_config, context) + sizeof(void*);
constexpr std::size_t FoundSize = offsetof(halmoret_found_switch, value) + sizeof(int32_t);

// Only a lower bound: a larger size passes. It runs before the other members of the caller's
// structure are read or written, since a smaller structure would end before them.
void requireSize(std::uint32_t size, std::size_t least, const char* function, const char* what) {
  if (size < least)
    throw Error(errc::InvalidCall, std::string(function) + ": " + what + ".size " + std::to_string(size) +
                                       " is too small (" + std::to_string(least) + ")");
}

// A count of 0 gives an empty list whatever the pointer, NULL included; a count of 2 with NULL is
// an InvalidCall. The values are copied, so the result doesn't depend on the caller's array.
std::vector<int> codes(const int32_t* codes, std::uint32_t count, const char* function, const char* name) {
  if (count > 0 && !codes) throw Error(errc::InvalidCall, std::string(function) + ": " + name + " is NULL");
  return std::vector<int>(codes, codes + count);
}

SwitchRole role(std::int32_t role, const char* function) {
  // Refused here because the line below turns everything that is not SELECT into Move.
  if (role != HALMORET_SWITCH_SELECT && role != HALMORET_SWITCH_MOVE)
    throw Error(errc::InvalidCall, std::string(function) + ": role " + std::to_string(role) + " is not a switch");
  return role == HALMORET_SWITCH_SELECT ? SwitchRole::Select : SwitchRole::Move;
}

// Throws on the first member that doesn't hold up, so no half-filled configuration gets out. The
// messages name halmoret_device_switch_open, the one function that calls this.
DeviceSwitchConfig fromC(const halmoret_device_switch_config& c) {
  constexpr const char* function = "halmoret_device_switch_open";
  automation::c::requireArgument(c.device, function, "config.device");
  DeviceSwitchConfig config;
  config.device = c.device;
  config.selectCodes = codes(c.select_codes, c.select_count, function, "config.select_codes");
  config.moveCodes = codes(c.move_codes, c.move_count, function, "config.move_codes");
  config.grab = c.grab != 0;
  config.retryMs = c.retry_ms;
  // NULL axes are fine with a count of 0, which is how the default configuration leaves them.
  if (c.axis_count > 0) automation::c::requireArgument(c.axes, function, "config.axes");
  for (std::uint32_t i = 0; i < c.axis_count; ++i)
    config.axes.push_back({.code = c.axes[i].code,
                           .role = role(c.axes[i].role, function),
                           .threshold = c.axes[i].threshold,
                           .hysteresis = c.axes[i].hysteresis,
                           .below = c.axes[i].below != 0});
  return config;
}

// The library's own copies of the default codes, which a config points at.
const std::vector<int32_t>& defaults(const char* list) {
  // Static, because callers keep pointers into these lists after the call: built once, on first
  // use, and not changed afterwards. The codes are copied from int to the int32_t that the C
  // structure points at.
  static const std::vector<int32_t> select = [] {
    const std::vector<int> c = keyCodes(DefaultSelectCodes);
    return std::vector<int32_t>(c.begin(), c.end());
  }();
  static const std::vector<int32_t> move = [] {
    const std::vector<int> c = keyCodes(DefaultMoveCodes);
    return std::vector<int32_t>(c.begin(), c.end());
  }();
  // Compares addresses, not text: pass one of the two constants itself, as any other pointer gets
  // the move list.
  return list == DefaultSelectCodes ? select : move;
}

// Cuts what doesn't fit and always ends with a NUL. With room 8, "keyboard" gives n = 7 and is
// stored as "keyboar". The room must be at least 1, or room - 1 wraps round to a huge number.
void copy(char* to, std::size_t room, const std::string& from) {
  const std::size_t n = std::min(room - 1, from.size());
  std::memcpy(to, from.data(), n);
  to[n] = '\0';
}

// std::invalid_argument of the C++ face as the C interface's error 5.
template <class F>
void asCall(const char* function, F&& body) {
  // Only std::invalid_argument is translated; other exceptions pass on unchanged to the
  // automation::c::run around the call.
  try {
    body();
  } catch (const std::invalid_argument& bad) {
    throw Error(errc::InvalidCall, std::string(function) + ": " + bad.what());
  }
}

}  // namespace

}  // namespace halmoret::hostkit

extern "C" {

using namespace halmoret;

// The caller sets size before the call, and it is kept. The code lists stay the library's, so the
// caller must not free them. on_switch comes back NULL and has to be set before
// halmoret_device_switch_open, which refuses a configuration without it.
int32_t halmoret_device_switch_config_default(halmoret_device_switch_config* config) {
  return automation::c::run([&] {
    constexpr const char* function = "halmoret_device_switch_config_default";
    automation::c::requireArgument(config, function, "config");
    hostkit::requireSize(config->size, hostkit::ConfigSize, function, "config");
    // Built only to read its retryMs, so the C default follows the C++ one.
    const hostkit::DeviceSwitchConfig d;
    const auto& select = hostkit::defaults(hostkit::DefaultSelectCodes);
    const auto& move = hostkit::defaults(hostkit::DefaultMoveCodes);
    *config = {.size = config->size,
               .device = nullptr,
               .select_codes = select.data(),
               .select_count = static_cast<uint32_t>(select.size()),
               .move_codes = move.data(),
               .move_count = static_cast<uint32_t>(move.size()),
               .axes = nullptr,
               .axis_count = 0,
               .grab = 0,
               .retry_ms = d.retryMs,
               .on_switch = nullptr,
               .on_report = nullptr,
               .context = nullptr};
  });
}

int32_t halmoret_device_switch_open(const halmoret_device_switch_config* config, halmoret_device_switch** device) {
  // Cleared before anything can fail, so a failed open leaves NULL and not an old handle. A NULL
  // device is skipped here and reported inside run.
  if (device) *device = nullptr;
  return automation::c::run([&] {
    constexpr const char* function = "halmoret_device_switch_open";
    automation::c::requireArgument(config, function, "config");
    automation::c::requireArgument(device, function, "device");
    hostkit::requireSize(config->size, hostkit::ConfigSize, function, "config");
    if (!config->on_switch)
      throw automation::Error(automation::errc::InvalidCall, std::string(function) + ": config.on_switch is NULL");
    // Copied into locals so that the lambdas below capture the values and not config, which the
    // caller may discard after the call. What context points at must stay valid for as long as
    // callbacks can come.
    const halmoret_switch_callback onSwitch = config->on_switch;
    const halmoret_report_callback onReport = config->on_report;
    void* const context = config->context;
    // Owned here until release() at the end, so an exception on the way frees the handle.
    auto opened = std::make_unique<halmoret_device_switch>();
    hostkit::asCall(function, [&] {
      opened->device = std::make_unique<hostkit::DeviceSwitch>(
          hostkit::fromC(*config),
          [=](const hostkit::SwitchEvent& e) {
            onSwitch(context, e.role == hostkit::SwitchRole::Select ? HALMORET_SWITCH_SELECT : HALMORET_SWITCH_MOVE,
                     e.down ? 1 : 0, e.stampMs);
          },
          [=](const std::string& line) {
            // Without on_report the lines are dropped. The text belongs to the C++ side, so a
            // callback that wants to keep it must copy it.
            if (onReport) onReport(context, line.c_str());
          });
    });
    *device = opened.release();
  });
}

// NULL is allowed and does nothing; the handle must not be used afterwards.
void halmoret_device_switch_close(halmoret_device_switch* device) { delete device; }

int32_t halmoret_device_switch_fd(const halmoret_device_switch* device, int32_t* fd) {
  return automation::c::run([&] {
    automation::c::requireArgument(device, "halmoret_device_switch_fd", "device");
    automation::c::requireArgument(fd, "halmoret_device_switch_fd", "fd");
    *fd = device->device->fd();
  });
}

// more is set to 0 before the read, so a read that throws leaves 0 there and not the caller's old
// value.
int32_t halmoret_device_switch_read(halmoret_device_switch* device, int32_t* more) {
  return automation::c::run([&] {
    automation::c::requireArgument(device, "halmoret_device_switch_read", "device");
    automation::c::requireArgument(more, "halmoret_device_switch_read", "more");
    *more = 0;
    *more = device->device->read() ? 1 : 0;
  });
}

int32_t halmoret_device_switch_check(halmoret_device_switch* device) {
  return automation::c::run([&] {
    automation::c::requireArgument(device, "halmoret_device_switch_check", "device");
    device->device->check();
  });
}

// Looks up one name only: a text with a comma is refused, where otherwise the first code would be
// returned and the rest silently lost.
int32_t halmoret_key_code(const char* name, int32_t* code) {
  return automation::c::run([&] {
    automation::c::requireArgument(name, "halmoret_key_code", "name");
    automation::c::requireArgument(code, "halmoret_key_code", "code");
    hostkit::asCall("halmoret_key_code", [&] {
      if (std::strchr(name, ',')) throw std::invalid_argument(std::string("\"") + name + "\" is more than one key");
      *code = hostkit::keyCodes(name).at(0);
    });
  });
}

// Blocks until a switch is found, no device is left to listen to, or wait_ms has passed; a
// negative wait counts as 0. A NULL folder means /dev/input.
int32_t halmoret_find_pressed_switch(int32_t wait_ms, const char* folder, halmoret_found_switch* found) {
  return automation::c::run([&] {
    constexpr const char* function = "halmoret_find_pressed_switch";
    automation::c::requireArgument(found, function, "found");
    hostkit::requireSize(found->size, hostkit::FoundSize, function, "found");
    const std::optional<hostkit::FoundSwitch> f =
        hostkit::findPressedSwitch(wait_ms, folder ? folder : "/dev/input");
    // The assignment below resets the whole structure, so the caller's size is put back with it.
    const uint32_t size = found->size;
    *found = {.size = size, .path = {}, .name = {}, .vendor = 0, .product = 0, .type = 0, .code = 0, .value = 0};
    // No press is not an error: the call succeeds, and the caller tells it by the empty path and
    // the zeros.
    if (!f) return;
    hostkit::copy(found->path, sizeof found->path, f->path);
    hostkit::copy(found->name, sizeof found->name, f->name);
    found->vendor = f->vendor;
    found->product = f->product;
    found->type = f->type;
    found->code = f->code;
    found->value = f->value;
  });
}

}  // extern "C"
