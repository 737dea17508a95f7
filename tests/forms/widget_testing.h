#pragma once
// Helpers of the widget tests (their main opens the Qt application).

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <halmoret/automation/events.h>
#include "support/automation_error.h"

namespace halmoret::testing {

// Delivers pending events, including deletions put off by the kit.
void processEvents();
// Runs the event loop until `done` holds or `deadline` has passed; whether
// it holds. A test waits for what it expects this way, with a deadline of
// its own, and says what did not come when this returns false.
bool runEventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline);

// Collects what reportUnhandled receives while it lives.
class ReportedFailures {
 public:
  ReportedFailures();
  ~ReportedFailures();
  struct Entry {
    std::int32_t number;
    std::string description;
    std::string where;
  };
  const std::vector<Entry>& entries() const { return entries_; }

 private:
  std::vector<Entry> entries_;
  automation::UnhandledReporter previous_;
};

}  // namespace halmoret::testing
