#pragma once
// Inside the device switch: kernel input events turned into switch events,
// each switch reported down once and up once, whatever the device repeats.

#include <linux/input.h>

#include <cstdint>
#include <map>
#include <utility>

#include <halmoret/hostkit/device_switch.h>

namespace halmoret::hostkit::detail {

// The event's own time in milliseconds; 0 (no time) for one that is before
// the epoch, malformed or past what 64 bits of milliseconds hold.
std::uint64_t stampMs(const input_event& event);

class SwitchDecoder {
 public:
  SwitchDecoder(const DeviceSwitchConfig& config, SwitchHandler& handler) : config_(config), handler_(handler) {}
  void handle(const input_event& event);
  // Every switch held is reported up at `stamp`: its device went away or
  // lost events.
  void releaseAll(std::uint64_t stamp);

 private:
  void set(int type, int code, SwitchRole role, bool down, std::uint64_t stamp);

  const DeviceSwitchConfig& config_;
  SwitchHandler& handler_;
  std::map<std::pair<int, int>, SwitchRole> held_;  // (type, code) of the switches down
};

}  // namespace halmoret::hostkit::detail
