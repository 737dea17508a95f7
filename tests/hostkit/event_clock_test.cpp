// Switch events' own times on the host's clock: the fastest event (or a
// reading of the clock) fixes the offset, a late one keeps its moment, a
// clock set again is followed, and a stamp the host's clock cannot hold is
// no stamp.

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

#include <halmoret/hostkit/event_clock.h>

namespace halmoret::hostkit {
namespace {

struct Step {
  std::uint64_t stamp;
  Millis now;
  Millis expected;
};

void follow(EventClock& clock, std::initializer_list<Step> steps) {
  for (const Step& s : steps) EXPECT_EQ(clock.toHost(s.stamp, s.now), s.expected) << "stamp " << s.stamp;
}

TEST(EventClock, APressHandledLateKeepsTheMomentItHappened) {
  EventClock clock;
  follow(clock, {
                    {5000, 100, 100},    // the first event fixes the offset
                    {5300, 402, 400},    // handled 2 ms late: still at its moment
                    {5600, 950, 700},    // handled 250 ms late (the host was busy)
                    {6000, 1098, 1098},  // quicker than any before: the offset shrinks
                    {0, 1200, 1200},     // no stamp: the moment it is handled
                    {90, 1300, 1300},    // the window system's clock began again
                    {190, 1400, 1400},
                });
}

TEST(EventClock, TheFirstPressKeepsItsMomentOnceTheClockWasRead) {
  EventClock unread;
  EventClock read;
  read.observe(5000, 100);  // the window system's clock, read as the session starts
  // The session's first press, handled 30 ms after it happened.
  EXPECT_EQ(unread.toHost(6200, 1330), 1330);
  EXPECT_EQ(read.toHost(6200, 1330), 1300);
}

TEST(EventClock, AStampNearTheEndOfTimeIsNoStampAndLeavesTheOffset) {
  constexpr std::uint64_t Max = std::numeric_limits<std::uint64_t>::max();
  constexpr auto Largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  constexpr Millis Lowest = std::numeric_limits<Millis>::min();
  EventClock clock;
  follow(clock, {
                    {5000, 100, 100},
                    {Max, 200, 200},
                    {Largest + 1, 300, 300},
                    {Largest, Lowest, Lowest},  // fits, but the offset would not
                    {5600, 950, 700},           // the offset of the first is kept
                    {Largest, 1000, 1000},      // a clock set far ahead is followed,
                    {6000, 1100, 1100},         // and back again
                });
  EventClock fresh;
  fresh.observe(Max, 10);
  fresh.observe(Largest, -10);
  EXPECT_EQ(fresh.toHost(3000, 500), 500);
}

}  // namespace
}  // namespace halmoret::hostkit
