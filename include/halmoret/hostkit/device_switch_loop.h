#pragma once
/// @file
/// A DeviceSwitch on the application's event loop: its descriptor watched,
/// its checks made every `retryMs`, and a device that floods read a batch at
/// a time so that the windows keep answering between batches.
///
///   hostkit::LoopDeviceSwitch device(config, [&](const hostkit::SwitchEvent& e) { ... }, report);
///
/// Needs the Qt application; made, used and ended on its thread.

#include <memory>

#include <halmoret/hostkit/device_switch.h>
#include <halmoret/hostkit/hostkit_export.h>

namespace halmoret::hostkit {

/// A device switch read by the event loop (see the file's description).
class HALMORET_HOSTKIT_EXPORT LoopDeviceSwitch {
 public:
  /// Tries to open the device at once and every config.retryMs while it
  /// cannot. Throws std::invalid_argument as DeviceSwitch does.
  LoopDeviceSwitch(DeviceSwitchConfig config, SwitchHandler handler, DeviceSwitch::Reporter report);
  /// Stops watching and closes the device.
  ~LoopDeviceSwitch();
  LoopDeviceSwitch(const LoopDeviceSwitch&) = delete;
  LoopDeviceSwitch& operator=(const LoopDeviceSwitch&) = delete;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace halmoret::hostkit
