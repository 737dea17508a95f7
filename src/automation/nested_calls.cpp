#include "automation/nested_calls_p.h"

#include <utility>
#include <vector>

#include <halmoret/automation/events.h>
#include <halmoret/automation/result.h>

namespace halmoret::automation {

namespace {

thread_local int depth = 0;
thread_local std::vector<std::function<void()>> putOff;

void runPutOff() {
  // An action may itself call in and put off more: take them one at a time.
  while (!putOff.empty()) {
    std::function<void()> action = std::move(putOff.front());
    putOff.erase(putOff.begin());
    const Status done = guardVoid(action);
    if (!done) reportUnhandled(done.error(), "work put off until the outermost call returned");
  }
}

}  // namespace

NestedCall::NestedCall() noexcept { ++depth; }

NestedCall::~NestedCall() {
  if (--depth == 0) runPutOff();
}

int nestedCalls() noexcept { return depth; }

void afterOutermostCall(std::function<void()> action) {
  putOff.push_back(std::move(action));
  if (depth == 0) runPutOff();
}

}  // namespace halmoret::automation
