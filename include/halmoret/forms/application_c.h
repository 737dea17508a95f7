#ifndef HALMORET_FORMS_APPLICATION_C_H
#define HALMORET_FORMS_APPLICATION_C_H
/** \file
 * The application the keyboards' windows live in, for a host written in C
 * (forms/application.h for C++). Keyboards can be created only while it is
 * open, and their timers tick and their windows take input only while the
 * host runs the event loop. Errors are reported as in
 * automation/halmoret_c.h.
 *
 * Threads: the thread that opens the application is the application's
 * thread: the host runs the event loop, creates keyboards and makes every
 * call of the runtime on it.
 */

#include <stdint.h>

#include <halmoret/forms/forms_export.h>

#ifdef __cplusplus
extern "C" {
#endif

/** Opens the application, unless one is open already. `argc` and `argv`, as
 * main received them, must outlive it; the window system is chosen as the
 * platform's defaults and QT_QPA_PLATFORM say ("offscreen" needs no display).
 * Returns 0, or 5 when `argc` or `argv` is NULL or `*argc` is below 1. */
HALMORET_FORMS_EXPORT int32_t halmoret_application_open(int* argc, char** argv);
/** Closes the application this interface opened; keyboards must be released
 * first. */
HALMORET_FORMS_EXPORT void halmoret_application_close(void);

/** Runs the event loop for `milliseconds`, delivering input, timer ticks and
 * painting; 0 delivers what is pending and returns. */
HALMORET_FORMS_EXPORT void halmoret_run_event_loop(int milliseconds);

#ifdef __cplusplus
}
#endif

#endif
