#include <halmoret/hostkit/event_clock.h>

#include <algorithm>
#include <limits>
#include <optional>

namespace halmoret::hostkit {

namespace {
// An event that seems this much later than the fastest one: the source's
// clock was set again (or wrapped), so the offset is found anew.
constexpr std::int64_t Resync = 1000;

// now - stamp, or nothing when it does not fit.
std::optional<std::int64_t> offsetOf(std::uint64_t stamp, Millis now) {
  if (stamp > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
  std::int64_t offset = 0;
  if (__builtin_sub_overflow(now, static_cast<std::int64_t>(stamp), &offset)) return std::nullopt;
  return offset;
}
}  // namespace

Millis EventClock::toHost(std::uint64_t stamp, Millis now) {
  if (stamp == 0 || !offsetOf(stamp, now)) return now;
  observe(stamp, now);
  std::int64_t at = 0;
  if (__builtin_add_overflow(static_cast<std::int64_t>(stamp), *offset_, &at)) return now;
  return std::min(now, at);
}

void EventClock::observe(std::uint64_t stamp, Millis now) {
  const std::optional<std::int64_t> offset = offsetOf(stamp, now);
  if (!offset) return;
  std::int64_t later = 0;
  if (!offset_ || *offset < *offset_ || __builtin_sub_overflow(*offset, *offset_, &later) || later > Resync)
    offset_ = offset;
}

}  // namespace halmoret::hostkit
