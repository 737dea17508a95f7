// The recording components' memory: tests keep every call, a session keeps
// a fixed window of the latest while its sink hears every line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <halmoret/host/host_services.h>
#include "refhost/host_components.h"
#include "refhost/host_session.h"

namespace halmoret::refhost {
namespace {

// The transcript line expected for the nth call: pressed(4) ends in VKPressed(&s "{K4}").
std::string pressed(int n) { return "host Wexmoor.clsWexmoor.VKPressed(&s \"{K" + std::to_string(n) + "}\")"; }

// `to` is excluded: press(0, 7) sends {K0} to {K6}. The calls name no receiver, yet reach the
// HostComponents the test has alive at the time.
void press(int from, int to) {
  for (int n = from; n < to; ++n) host::VKPressed("{K" + std::to_string(n) + "}");
}

TEST(HostComponentsKept, AllByDefaultOrTheLatestInOrder) {
  struct Case {
    const char* name;
    std::size_t kept;
    int calls;
    int firstKept;
  };
  // firstKept is calls minus the window once that is full: 7 - 3 = 4 leaves calls 4, 5 and 6. With
  // a window of 0 it equals calls, so the expected list is empty.
  for (const Case c : {Case{"all", HostComponents::KeepAll, 7, 0}, Case{"window of 3", 3, 7, 4},
                       Case{"window not yet full", 3, 2, 0}, Case{"none", 0, 5, 5}}) {
    SCOPED_TRACE(c.name);
    HostComponents host(c.kept);
    int listened = 0;
    host.setListener([&](const HostCall&) { ++listened; });
    press(0, c.calls);
    std::vector<std::string> expected;
    for (int n = c.firstKept; n < c.calls; ++n) expected.push_back(pressed(n));
    EXPECT_EQ(host.lines(), expected);
    // The listener hears every call, even those the window drops or never keeps.
    EXPECT_EQ(listened, c.calls);
  }
}

TEST(HostSessionTranscript, StreamsEveryLineAndKeepsOnlyAWindow) {
  std::vector<std::string> streamed;
  HostSession session([&](const std::string& line) { streamed.push_back(line); });
  // Three full windows and one call more, so the window has dropped calls and its start is not at
  // a multiple of its size.
  const int calls = static_cast<int>(HostSession::KeptCalls) * 3 + 1;
  press(0, calls);
  ASSERT_EQ(streamed.size(), static_cast<std::size_t>(calls));
  EXPECT_EQ(streamed.front(), pressed(0));
  EXPECT_EQ(streamed.back(), pressed(calls - 1));
  ASSERT_EQ(session.components().calls().size(), HostSession::KeptCalls);
  EXPECT_EQ(session.components().calls().front().line, pressed(calls - static_cast<int>(HostSession::KeptCalls)));
  EXPECT_EQ(session.components().calls().back().line, pressed(calls - 1));
}

}  // namespace
}  // namespace halmoret::refhost
