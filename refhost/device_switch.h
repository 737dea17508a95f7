#pragma once
// A switch read from an input device (/dev/input/event*: a USB switch
// interface, a joystick or mouse button), so that the switch is not the
// keyboard focus. Chosen by path or by the device's name; the key or button
// codes that select and (in step scanning) move are the host's to choose.
// A device that goes away is said once and picked up again when it comes
// back; one that cannot be opened gives a line saying why (for want of
// permission: the group to join), never a crash.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <halmoret/hostkit/scanner.h>

namespace halmoret::refhost {

struct DeviceSwitchConfig {
  std::string device;             // a path (starting with /) or a device's name
  std::vector<int> selectCodes;   // EV_KEY codes
  std::vector<int> moveCodes;
  bool grab = false;              // its presses then reach no other program
  int retryMs = 1000;             // how often a device that is not there is looked for
};

// What a switch interface, a joystick or a mouse sends, by default.
inline const std::string DefaultSelectCodes = "KEY_SPACE,KEY_ENTER,BTN_LEFT,BTN_TRIGGER,BTN_0";
inline const std::string DefaultMoveCodes = "KEY_TAB,BTN_RIGHT,BTN_THUMB,BTN_1";

// "KEY_SPACE,BTN_LEFT,28" as EV_KEY codes; throws HostError naming a bad one.
std::vector<int> keyCodes(const std::string& list);

class DeviceSwitch {
 public:
  // `stampMs` is the event's own time (the kernel's clock, milliseconds).
  using Handler = std::function<void(hostkit::SwitchRole role, bool down, std::uint64_t stampMs)>;
  using Reporter = std::function<void(const std::string& line)>;

  // Needs a Qt event loop; tries to open the device at once and every second
  // while it cannot.
  DeviceSwitch(DeviceSwitchConfig config, Handler handler, Reporter report);
  ~DeviceSwitch();
  DeviceSwitch(const DeviceSwitch&) = delete;
  DeviceSwitch& operator=(const DeviceSwitch&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace halmoret::refhost
