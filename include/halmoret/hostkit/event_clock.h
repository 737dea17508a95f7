#pragma once
/// @file
/// The moment a switch event happened, on the host's clock. A source stamps
/// its events with a clock of its own (the X server's milliseconds, the
/// kernel's for an input device); the scanner needs the host's. The offset
/// between the two is the smallest seen between an event's stamp and its
/// arrival, so that queueing in between does not move a press later. A
/// reading of the source's clock counts as such an event: without one, the
/// first press of a session would be timed by its arrival. A stamp the
/// host's clock cannot hold (past 2^63 ms, or so far from the host's time
/// that the offset overflows) is no stamp: the event is timed by its arrival.

#include <cstdint>
#include <optional>

#include <halmoret/hostkit/hostkit_export.h>
#include <halmoret/hostkit/scanner.h>

namespace halmoret::hostkit {

/// One per source of switch events: its stamps on the host's clock.
class HALMORET_HOSTKIT_EXPORT EventClock {
 public:
  /// An event stamped `stamp` (0: the source gives no time) handled at `now`;
  /// never later than `now`.
  Millis toHost(std::uint64_t stamp, Millis now);
  /// The source's clock read `stamp` at `now` or a little before.
  void observe(std::uint64_t stamp, Millis now);

 private:
  std::optional<std::int64_t> offset_;  // host time minus stamp
};

}  // namespace halmoret::hostkit
