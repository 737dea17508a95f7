#pragma once
// Inside the runtime and the libraries above it: the one thread every call
// is made on. The first thread that opens the application or calls into the
// runtime claims it; a call from any other fails with errc::WrongThread.

#include <halmoret/automation/automation_export.h>
#include <halmoret/automation/result.h>

namespace halmoret::automation {

// Done on the application's thread (claiming it when no thread has yet),
// else the error 1000, "Called from a thread other than the application's".
HALMORET_AUTOMATION_EXPORT Status onApplicationThread();

}  // namespace halmoret::automation
