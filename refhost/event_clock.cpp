#include "refhost/event_clock.h"

#include <algorithm>

namespace halmoret::refhost {

namespace {
// An event that seems this much later than the fastest one: the window
// system's clock was set again (or wrapped), so the offset is found anew.
constexpr std::int64_t Resync = 1000;
}  // namespace

hostkit::Millis EventClock::toHost(std::uint64_t stamp, hostkit::Millis now) {
  if (stamp == 0) return now;
  observe(stamp, now);
  return std::min(now, static_cast<std::int64_t>(stamp) + *offset_);
}

void EventClock::observe(std::uint64_t stamp, hostkit::Millis now) {
  const std::int64_t offset = now - static_cast<std::int64_t>(stamp);
  if (!offset_ || offset < *offset_ || offset - *offset_ > Resync) offset_ = offset;
}

}  // namespace halmoret::refhost
