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
 * later call into the runtime, the host kit and the keyboards on it; a call
 * elsewhere fails with HALMORET_E_WRONG_THREAD (1000). Another thread hands
 * work to it with halmoret_application_post.
 */

#include <stdint.h>

#include <halmoret/forms/forms_export.h>

#ifdef __cplusplus
extern "C" {
#endif

/**
 * Opens the application, unless one is open already. `argc` and `argv`, as main received them, must outlive it;
 * the window system is chosen as the platform's defaults and QT_QPA_PLATFORM say ("offscreen" needs no display).
 * @return 0; HALMORET_E_INVALID_ARGUMENT (5) for a NULL, argc below 1, or while a close from inside a call is
 * still waiting for that call to return; HALMORET_E_WRONG_THREAD (1000) on a thread other than the one that first
 * used the runtime.
 */
HALMORET_FORMS_EXPORT int32_t halmoret_application_open(int* argc, char** argv);
/**
 * Closes the application halmoret_application_open opened; nothing when none is open. Every keyboard window is
 * closed first, so keyboards still held fail their calls with HALMORET_E_OBJECT_NOT_SET (91) and may be released
 * later; new keyboards cannot be created (5). Called from inside a call (a callback of the host kit, a "quit" key),
 * the event loops running return at once and the application ends when the outermost call has returned.
 * A host need not call it: one that returns from main with the application open exits cleanly.
 * On the application's thread only (elsewhere it does nothing).
 */
HALMORET_FORMS_EXPORT void halmoret_application_close(void);

/**
 * Runs the event loop for `milliseconds`, delivering input, timer ticks and painting; 0 delivers what is pending
 * and returns. It returns early when a callback closes the application.
 * @return 0; HALMORET_E_INVALID_ARGUMENT (5) at once when no application is open;
 * HALMORET_E_WRONG_THREAD off the application's thread.
 */
HALMORET_FORMS_EXPORT int32_t halmoret_run_event_loop(int milliseconds);

/**
 * Queues `function(context)` to be called once on the application's thread, in the next pass of its event loop
 * (halmoret_run_event_loop, which need not return first), after what was queued before. The one function of the
 * interface for any thread: another thread hands work to the application's thread this way, such as releasing a
 * reference it holds (halmoret_release works only there), and does not wait for it. A function still queued when
 * the application closes is dropped, never called.
 * @return 0; HALMORET_E_INVALID_ARGUMENT (5) for a NULL `function`, or when no application is open or it is
 * closing.
 */
HALMORET_FORMS_EXPORT int32_t halmoret_application_post(void (*function)(void* context), void* context);

#ifdef __cplusplus
}
#endif

#endif
