/*
 * Runs the event loop for tests, once or until a condition holds, and records unhandled automation
 * errors in place of the previous reporter.
 */
#include "widget_testing.h"

#include <halmoret/forms/application.h>

namespace halmoret::testing {

void processEvents() { forms::runEventLoop(0); }

bool runEventLoopUntil(const std::function<bool()>& done, std::chrono::milliseconds deadline) {
  const auto end = std::chrono::steady_clock::now() + deadline;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    forms::runEventLoop(5);
  }
  return true;
}

// The reporter holds this object's address until the destructor restores the previous one, so
// nested collectors must end in reverse order.
ReportedFailures::ReportedFailures()
    : previous_(automation::setUnhandledReporter([this](const automation::Error& e, std::string_view where) {
        entries_.push_back({e.number(), e.description(), std::string(where)});
      })) {}

ReportedFailures::~ReportedFailures() { automation::setUnhandledReporter(std::move(previous_)); }

}  // namespace halmoret::testing
