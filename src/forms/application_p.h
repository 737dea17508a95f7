#pragma once
// Inside the kit: whether the application is on its way out, its windows
// closed and its Qt application's end put off until the outermost call
// returns. No new form may be made meanwhile. No host includes this.

#include <functional>

namespace halmoret::forms {

bool applicationClosing();

// Any thread: queues `work` to the application's thread, to run in its event
// loop's next pass; false, and nothing queued, unless an Application made the
// Qt application and has not started to close. Work still queued when the
// Qt application goes is dropped.
bool postToApplicationThread(std::function<void()> work);

}  // namespace halmoret::forms
