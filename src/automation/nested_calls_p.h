#pragma once
// Inside the runtime and the window kit: how deep calls into the runtime are
// nested on this thread (invokes, and the event loops and control handlers
// run inside them), the limit on that depth, and work put off until the
// outermost of them has returned, such as closing the application from
// inside a host's callback.

#include <functional>

#include <halmoret/automation/automation_export.h>

namespace halmoret::automation {

// Counts one call for as long as it runs, whichever way it leaves. The end of
// the outermost one runs what afterOutermostCall put off.
class HALMORET_AUTOMATION_EXPORT NestedCall {
 public:
  NestedCall() noexcept;
  ~NestedCall();
  NestedCall(const NestedCall&) = delete;
  NestedCall& operator=(const NestedCall&) = delete;
};

// How many NestedCalls are running on this thread.
HALMORET_AUTOMATION_EXPORT int nestedCalls() noexcept;

// Runs `action` now when no call is running on this thread, else when the
// outermost one returns. What it throws is reported (reportUnhandled), not
// passed on.
HALMORET_AUTOMATION_EXPORT void afterOutermostCall(std::function<void()> action);

}  // namespace halmoret::automation
