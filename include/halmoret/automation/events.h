#pragma once
// Events: a source raises an event by name to the one sink connected to it,
// synchronously. With no sink, or a sink without a handler, nothing happens.

#include <functional>
#include <string>
#include <string_view>

#include <halmoret/automation/automation_export.h>
#include <halmoret/automation/args.h>
#include <halmoret/automation/result.h>

namespace halmoret::automation {

class Object;

class HALMORET_AUTOMATION_EXPORT EventSink {
 public:
  virtual ~EventSink() = default;
  // Runs the handler for `event`, if there is one.
  virtual Status handleEvent(std::string_view event, Args& args) = 0;
};

// Routes event E to the member `prefix_E` of an object's default or
// implemented interfaces, the way a component names its handlers
// (`frmObj_Navigate`). Events without such a member are ignored.
class HALMORET_AUTOMATION_EXPORT MemberSink final : public EventSink {
 public:
  MemberSink(Object& owner, std::string prefix) : owner_(owner), prefix_(std::move(prefix)) {}
  Status handleEvent(std::string_view event, Args& args) override;

 private:
  Object& owner_;
  std::string prefix_;
};

class HALMORET_AUTOMATION_EXPORT EventSource {
 public:
  // The sink must outlive the connection; connect(nullptr) disconnects.
  void connect(EventSink* sink) noexcept { sink_ = sink; }
  // Disconnects `sink` if it is the one connected.
  void disconnect(const EventSink* sink) noexcept {
    if (sink_ == sink) sink_ = nullptr;
  }
  bool connected() const noexcept { return sink_ != nullptr; }
  // The handler's outcome; ok when nobody handles the event.
  Status raise(std::string_view event, Args args) const;

 private:
  EventSink* sink_ = nullptr;
};

// A failure with no caller to return to (a timer tick, an event handler).
// `where` names the keyboard and the call. The default reporter writes one
// line to standard error; a host may install its own.
using UnhandledReporter = std::function<void(const Error& error, std::string_view where)>;
HALMORET_AUTOMATION_EXPORT void reportUnhandled(const Error& error, std::string_view where);
// Installs `reporter` (an empty function restores the default) and returns the previous one.
HALMORET_AUTOMATION_EXPORT UnhandledReporter setUnhandledReporter(UnhandledReporter reporter);

}  // namespace halmoret::automation
