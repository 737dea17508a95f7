// Switch events' own times on the host's clock: the fastest event (or a
// reading of the clock) fixes the offset, a late one keeps its moment, a
// clock set again is followed.

#include <gtest/gtest.h>

#include "refhost/event_clock.h"

namespace halmoret::refhost {
namespace {

TEST(EventClock, APressHandledLateKeepsTheMomentItHappened) {
  struct Step {
    std::uint64_t stamp;
    hostkit::Millis now;
    hostkit::Millis expected;
  };
  const Step steps[] = {
      {5000, 100, 100},   // the first event fixes the offset
      {5300, 402, 400},   // handled 2 ms late: still at its moment
      {5600, 950, 700},   // handled 250 ms late (the host was busy)
      {6000, 1098, 1098}, // quicker than any before: the offset shrinks
      {0, 1200, 1200},    // no stamp: the moment it is handled
      {90, 1300, 1300},   // the window system's clock began again
      {190, 1400, 1400},
  };
  EventClock clock;
  for (const Step& s : steps) EXPECT_EQ(clock.toHost(s.stamp, s.now), s.expected) << "stamp " << s.stamp;
}

TEST(EventClock, TheFirstPressKeepsItsMomentOnceTheClockWasRead) {
  EventClock unread;
  EventClock read;
  read.observe(5000, 100);  // the window system's clock, read as the session starts
  // The session's first press, handled 30 ms after it happened.
  EXPECT_EQ(unread.toHost(6200, 1330), 1330);
  EXPECT_EQ(read.toHost(6200, 1330), 1300);
}

}  // namespace
}  // namespace halmoret::refhost
