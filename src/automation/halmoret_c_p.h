#pragma once
// Inside the C interface (automation/halmoret_c.h): how a C function of the
// runtime, or of a library above it, turns its C++ body into an error
// number that halmoret_error_number and halmoret_error_text then report.

#include <cstdint>
#include <utility>

#include <halmoret/automation/automation_export.h>
#include "automation/application_thread_p.h"
#include <halmoret/automation/object.h>
#include <halmoret/automation/result.h>

struct halmoret_object;

namespace halmoret::automation::c {

// Throws error 5, "FUNCTION: NAME is NULL", when `pointer` is null.
HALMORET_AUTOMATION_EXPORT void requireArgument(const void* pointer, const char* function, const char* name);

// The object a C handle holds (nullptr for a NULL handle), for a library
// above the runtime that takes C handles.
HALMORET_AUTOMATION_EXPORT ObjectPtr objectOf(const halmoret_object* object);

// Records the outcome for this thread; 0 or the error's number.
HALMORET_AUTOMATION_EXPORT std::int32_t record(const Status& status);

// Runs `body` on the application's thread, catching every error, and
// records its outcome; off that thread it records the thread error instead.
template <class F>
std::int32_t run(F&& body) {
  if (Status thread = onApplicationThread(); !thread) return record(thread);
  return record(guardVoid(std::forward<F>(body)));
}

// For a function that returns nothing: true on the application's thread,
// else false with the thread error recorded.
HALMORET_AUTOMATION_EXPORT bool mayProceed();

}  // namespace halmoret::automation::c
