#include "widget_testing.h"

#include <halmoret/forms/application.h>

namespace halmoret::testing {

void processEvents() { forms::runEventLoop(0); }

ReportedFailures::ReportedFailures()
    : previous_(automation::setUnhandledReporter([this](const automation::Error& e, std::string_view where) {
        entries_.push_back({e.number(), e.description(), std::string(where)});
      })) {}

ReportedFailures::~ReportedFailures() { automation::setUnhandledReporter(std::move(previous_)); }

}  // namespace halmoret::testing
