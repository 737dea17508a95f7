#pragma once
// The host kit's device switch on the event loop (hostkit/device_switch_loop.h)
// with the host's errors: a bad configuration is a HostError.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <halmoret/hostkit/device_switch.h>

namespace halmoret::refhost {

using hostkit::DefaultMoveCodes;
using hostkit::DefaultSelectCodes;
using hostkit::DeviceSwitchConfig;

// "KEY_SPACE,BTN_LEFT,28" as EV_KEY codes; throws HostError naming a bad one.
std::vector<int> keyCodes(const std::string& list);

class DeviceSwitch {
 public:
  // `stampMs` is the event's own time (the kernel's clock, milliseconds).
  using Handler = std::function<void(hostkit::SwitchRole role, bool down, std::uint64_t stampMs)>;
  using Reporter = std::function<void(const std::string& line)>;

  // Needs a Qt event loop; tries to open the device at once and every
  // config.retryMs while it cannot.
  DeviceSwitch(DeviceSwitchConfig config, Handler handler, Reporter report);
  ~DeviceSwitch();
  DeviceSwitch(const DeviceSwitch&) = delete;
  DeviceSwitch& operator=(const DeviceSwitch&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace halmoret::refhost
