/*
 * Filters raw kernel events down to changes of configured switches. handle() matches a key or axis
 * event to a role, and set() checks it against held_, calling the handler only if the state really
 * changes. releaseAll() ends whatever is still held.
 */
#include "hostkit/device_events_p.h"

#include <algorithm>
#include <limits>

namespace halmoret::hostkit::detail {

std::uint64_t stampMs(const input_event& event) {
  const auto seconds = event.input_event_sec;
  const auto micros = event.input_event_usec;
  if (seconds < 0 || micros < 0 || micros >= 1000000) return 0;
  // Leaves room for the milliseconds added below. For example, 12 s and 345678 µs give 12345.
  if (static_cast<std::uint64_t>(seconds) > std::numeric_limits<std::uint64_t>::max() / 1000 - 1) return 0;
  return static_cast<std::uint64_t>(seconds) * 1000 + static_cast<std::uint64_t>(micros) / 1000;
}

void SwitchDecoder::handle(const input_event& event) {
  const auto has = [&](const std::vector<int>& codes) {
    return std::find(codes.begin(), codes.end(), event.code) != codes.end();
  };
  if (event.type == EV_KEY) {
    if (event.value != 0 && event.value != 1) return;  // 2: the key's auto-repeat
    // A code listed under both roles counts as Select.
    const bool select = has(config_.selectCodes);
    if (!select && !has(config_.moveCodes)) return;
    set(EV_KEY, event.code, select ? SwitchRole::Select : SwitchRole::Move, event.value == 1, stampMs(event));
    return;
  }
  if (event.type != EV_ABS) return;
  for (const AxisSwitch& axis : config_.axes) {
    if (axis.code != event.code) continue;
    const bool isDown = held_.contains({EV_ABS, axis.code});
    // Widened: a value near the end of int with a hysteresis must not overflow.
    const std::int64_t value = event.value, threshold = axis.threshold, hysteresis = axis.hysteresis;
    const bool reached = axis.below ? value <= threshold : value >= threshold;
    // The gap between the two tests stops a jittering axis from chattering. With threshold 100,
    // hysteresis 10 and `below` false, it goes down at 100 and up at 89; from 90 to 99 it keeps
    // its state.
    const bool leftBehind = axis.below ? value > threshold + hysteresis : value < threshold - hysteresis;
    if (!isDown && reached) set(EV_ABS, axis.code, axis.role, true, stampMs(event));
    else if (isDown && leftBehind) set(EV_ABS, axis.code, axis.role, false, stampMs(event));
    // The first axis configured with this code decides.
    return;
  }
}

void SwitchDecoder::set(int type, int code, SwitchRole role, bool down, std::uint64_t stamp) {
  const auto key = std::make_pair(type, code);
  // held_ is updated before the handler runs, so a repeated down or an up without a down ends
  // here.
  if (down ? !held_.emplace(key, role).second : held_.erase(key) == 0) return;
  handler_({.role = role, .down = down, .stampMs = stamp});
}

void SwitchDecoder::releaseAll(std::uint64_t stamp) {
  // Emptied first, so a handler that calls back in finds nothing held.
  const auto held = std::exchange(held_, {});
  for (const auto& [key, role] : held) handler_({.role = role, .down = false, .stampMs = stamp});
}

}  // namespace halmoret::hostkit::detail
