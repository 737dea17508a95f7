/*
 * Delivers events by name to an owner's members, joining prefix and event with an underscore
 * (prefix Button1 and event Click give Button1_Click), and passes errors to a replaceable reporter
 * or, when none is set, to standard error.
 */
#include <halmoret/automation/events.h>

#include <iostream>

#include <halmoret/automation/object.h>

namespace halmoret::automation {

Status MemberSink::handleEvent(std::string_view event, Args& args) {
  const std::string member = prefix_ + "_" + std::string(event);
  // Looked up before the call, so an event without a handler succeeds instead of failing with a
  // missing member error.
  for (const InterfaceInfo* info : owner_.interfaces()) {
    if (!info->find(member)) continue;
    Result<Variant> r = owner_.invoke(member, std::move(args));
    if (!r) return r.error();
    return Done{};
  }
  return Done{};
}

Status EventSource::raise(std::string_view event, Args args) const {
  if (!sink_) return Done{};
  return sink_->handleEvent(event, args);
}

namespace {

UnhandledReporter& reporter() {
  static UnhandledReporter current;
  return current;
}

}  // namespace

void reportUnhandled(const Error& error, std::string_view where) {
  if (reporter()) {
    reporter()(error, where);
    return;
  }
  std::cerr << "halmoret: unhandled " << toString(error) << " (" << where << ")\n";
}

UnhandledReporter setUnhandledReporter(UnhandledReporter next) {
  // The old reporter goes back to the caller, who can restore it later; an empty one brings back
  // standard error.
  UnhandledReporter previous = std::move(reporter());
  reporter() = std::move(next);
  return previous;
}

}  // namespace halmoret::automation
