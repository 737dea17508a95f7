/*
 * Puts the host kit's device switch behind the host's own types, turning its std::invalid_argument
 * into a HostError; exceptions of other types pass through unchanged.
 */
#include "refhost/device_switch.h"

#include <stdexcept>

#include <halmoret/hostkit/device_switch_loop.h>
#include "refhost/host_error.h"

namespace halmoret::refhost {

std::vector<int> keyCodes(const std::string& list) {
  try {
    return hostkit::keyCodes(list);
  } catch (const std::invalid_argument& bad) {
    throw HostError(bad.what());
  }
}

struct DeviceSwitch::Impl {
  std::unique_ptr<hostkit::LoopDeviceSwitch> device;
};

DeviceSwitch::DeviceSwitch(DeviceSwitchConfig config, Handler handler, Reporter report)
    : impl_(std::make_unique<Impl>()) {
  try {
    // The kit hands over one SwitchEvent; the lambda spreads it into the role, down and stampMs
    // that Handler takes, and owns the handler from here on.
    impl_->device = std::make_unique<hostkit::LoopDeviceSwitch>(
        std::move(config),
        [handler = std::move(handler)](const hostkit::SwitchEvent& e) { handler(e.role, e.down, e.stampMs); },
        std::move(report));
  } catch (const std::invalid_argument& bad) {
    throw HostError(std::string("switch device: ") + bad.what());
  }
}

DeviceSwitch::~DeviceSwitch() = default;

}  // namespace halmoret::refhost
