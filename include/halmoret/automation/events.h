#pragma once
/// \file
/// Events: a source raises an event by name to the one sink connected to it,
/// synchronously. With no sink, or a sink without a handler, nothing happens.
///
/// Threads: sources, sinks and the reporter are used on the application's
/// thread only; events are raised and handled on it.

#include <functional>
#include <string>
#include <string_view>

#include <halmoret/automation/automation_export.h>
#include <halmoret/automation/args.h>
#include <halmoret/automation/result.h>

namespace halmoret::automation {

class Object;

/// What receives the events of an EventSource.
class HALMORET_AUTOMATION_EXPORT EventSink {
 public:
  virtual ~EventSink() = default;
  /// Runs the handler for `event`, if there is one, with the event's
  /// arguments (by-reference ones may be changed); its outcome, ok when
  /// there is no handler.
  virtual Status handleEvent(std::string_view event, Args& args) = 0;
};

/// Routes event E to the member `prefix_E` of an object's default or
/// implemented interfaces, the way a component names its handlers
/// (`frmObj_Navigate`). Events without such a member are ignored.
class HALMORET_AUTOMATION_EXPORT MemberSink final : public EventSink {
 public:
  /// A sink for `owner`'s members named `prefix`_E; `owner` must outlive it.
  MemberSink(Object& owner, std::string prefix) : owner_(owner), prefix_(std::move(prefix)) {}
  /// Invokes `prefix`_`event` with `args`; its error (Object::invoke) when
  /// it fails, ok when there is no such member.
  Status handleEvent(std::string_view event, Args& args) override;

 private:
  Object& owner_;
  std::string prefix_;
};

/// The raising side of an event connection: at most one sink, not owned.
class HALMORET_AUTOMATION_EXPORT EventSource {
 public:
  /// The sink must outlive the connection; connect(nullptr) disconnects.
  void connect(EventSink* sink) noexcept { sink_ = sink; }
  /// Disconnects `sink` if it is the one connected.
  void disconnect(const EventSink* sink) noexcept {
    if (sink_ == sink) sink_ = nullptr;
  }
  /// True while a sink is connected.
  bool connected() const noexcept { return sink_ != nullptr; }
  /// Raises `event` to the connected sink, synchronously. The handler's
  /// outcome, its thrown Error included; ok when nobody handles the event.
  Status raise(std::string_view event, Args args) const;

 private:
  EventSink* sink_ = nullptr;
};

/// What is told of a failure that has no caller to return to (a timer tick,
/// an event handler): the error, and `where`, naming the keyboard and the
/// call. It must not throw.
using UnhandledReporter = std::function<void(const Error& error, std::string_view where)>;
/// Reports a failure with no caller to return to through the installed
/// reporter. The default reporter writes one line to standard error; a host
/// may install its own with setUnhandledReporter.
HALMORET_AUTOMATION_EXPORT void reportUnhandled(const Error& error, std::string_view where);
/// Installs `reporter` (an empty function restores the default) and returns the previous one.
HALMORET_AUTOMATION_EXPORT UnhandledReporter setUnhandledReporter(UnhandledReporter reporter);

}  // namespace halmoret::automation
