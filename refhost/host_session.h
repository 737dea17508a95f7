#pragma once
// The host's side of a session: its three recording components, with every
// call they receive and every failure that has no caller (a timer tick, an
// event handler) written to one transcript, a line at a time, as it happens.
// The transcript is streamed to the sink, not kept: a session of any length
// holds only the last KeptCalls calls.

#include <cstddef>
#include <functional>
#include <string>

#include <halmoret/automation/events.h>
#include "refhost/host_components.h"

namespace halmoret::refhost {

class HostSession {
 public:
  using Sink = std::function<void(const std::string& line)>;
  static constexpr std::size_t KeptCalls = 100;

  // Installs the components and the process's unhandled-failure reporter;
  // the destructor puts the previous reporter back.
  explicit HostSession(Sink sink);
  ~HostSession();
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  HostComponents& components() { return components_; }
  void write(const std::string& line) { sink_(line); }
  // Also told of each host call, after its line is written.
  void onHostCall(std::function<void(const HostCall&)> observer) { observer_ = std::move(observer); }

 private:
  Sink sink_;
  std::function<void(const HostCall&)> observer_;
  HostComponents components_{KeptCalls};
  automation::UnhandledReporter previousReporter_;
};

// `unhandled 440: ... (WHERE)`
std::string unhandledLine(const automation::Error& error, std::string_view where);

}  // namespace halmoret::refhost
