#pragma once
// The moment a switch event happened, on the host's clock. Qt's key events
// carry the window system's time (milliseconds of the X server, say), a
// clock of its own; the host's scanner needs its own clock. The offset
// between the two is the smallest seen between an event's stamp and its
// arrival, so that queueing in between does not move a press later. A
// reading of the window system's clock counts as such an event: without
// one, the first press of a session would be timed by its arrival.

#include <cstdint>
#include <optional>

#include <halmoret/hostkit/scanner.h>

namespace halmoret::refhost {

class EventClock {
 public:
  // An event stamped `stamp` (0: the platform gives no time) handled at `now`.
  hostkit::Millis toHost(std::uint64_t stamp, hostkit::Millis now);
  // The window system's clock read `stamp` at `now` or a little before.
  void observe(std::uint64_t stamp, hostkit::Millis now);

 private:
  std::optional<std::int64_t> offset_;  // host time minus stamp
};

}  // namespace halmoret::refhost
