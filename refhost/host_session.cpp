/*
 * Ties the recording components and the process-wide unhandled-failure reporter to one sink for as
 * long as a HostSession lives.
 */
#include "refhost/host_session.h"

namespace halmoret::refhost {

HostSession::HostSession(Sink sink) : sink_(std::move(sink)) {
  components_.setListener([this](const HostCall& call) {
    sink_(call.line);
    if (observer_) observer_(call);
  });
  previousReporter_ = automation::setUnhandledReporter(
      [this](const automation::Error& error, std::string_view where) { sink_(unhandledLine(error, where)); });
}

HostSession::~HostSession() {
  // Both callbacks capture `this`, and the reporter belongs to the process, so they are unhooked
  // before the members go.
  automation::setUnhandledReporter(std::move(previousReporter_));
  components_.setListener({});
}

std::string unhandledLine(const automation::Error& error, std::string_view where) {
  return "unhandled " + std::to_string(error.number()) + ": " + error.description() + " (" + std::string(where) + ")";
}

}  // namespace halmoret::refhost
