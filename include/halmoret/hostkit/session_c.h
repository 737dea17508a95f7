#ifndef HALMORET_HOSTKIT_SESSION_C_H
#define HALMORET_HOSTKIT_SESSION_C_H
/**
 * @file
 * A switch user's session for hosts written in C (hostkit/session.h says
 * what it does): the scanner, one keyboard, the switch from the settings,
 * speech and the recall hold, on the application's event loop.
 *
 * \code
 *   halmoret_settings* settings;
 *   halmoret_settings_open(&settings);
 *   halmoret_settings_set(settings, "switch-device", "/dev/input/by-id/usb-switch");
 *   halmoret_session_config config = {.size = sizeof config, .settings = settings, .on_sentence = said};
 *   halmoret_session* session;
 *   halmoret_session_open(&config, &session);
 *   halmoret_object* keyboard;
 *   halmoret_create_object("Halmoret.Scannable", &keyboard);
 *   halmoret_session_set_keyboard(session, keyboard);
 *   halmoret_session_run(session, &status);
 * \endcode
 *
 * Errors are reported as in automation/halmoret_c.h. One thread: every
 * function is called on the application's thread and fails with 1000
 * (HALMORET_E_WRONG_THREAD) on any other.
 */

#include <stdint.h>

#include <halmoret/automation/halmoret_c.h>
#include <halmoret/hostkit/device_switch_c.h>
#include <halmoret/hostkit/hostkit_export.h>
#include <halmoret/hostkit/settings_c.h>

#ifdef __cplusplus
extern "C" {
#endif

/** The `kind` of a line for the user, as hostkit::SessionLine. */
enum {
  HALMORET_SESSION_STATUS = 0,  /**< what the scanning did */
  HALMORET_SESSION_FAILURE = 1, /**< a call to the keyboard that failed */
  HALMORET_SESSION_DEVICE = 2,  /**< the switch device: missing, gone, back */
  HALMORET_SESSION_SPEECH = 3   /**< speech that cannot work, a service that stopped answering, a full queue */
};

/** A line for the user, of a HALMORET_SESSION_ kind. */
typedef void (*halmoret_session_line_callback)(void* context, int32_t kind, const char* line);

/** How a session is made. Only whole members count: a `size` that ends
 * inside a member, or is larger than this library's structure (a host built
 * for a newer release), fails with 5. */
typedef struct halmoret_session_config {
  uint32_t size;                      /**< sizeof(halmoret_session_config) of the caller's header; one that
                                           ends before `settings`: error 5 */
  const halmoret_settings* settings;  /**< copied at halmoret_session_open; required */
  halmoret_session_line_callback on_line; /**< each line for the user; NULL: lines go nowhere */
  halmoret_report_callback on_sentence;   /**< each sentence the keyboard sends (UTF-8); NULL: none */
  void* context;                      /**< given to both callbacks */
} halmoret_session_config;

/** A session, opened by halmoret_session_open and owned by the caller until
 * halmoret_session_close. */
typedef struct halmoret_session halmoret_session;

/** Returns 0 with *session set; 5 for a NULL, a bad size, settings out of
 * range or a bad switch configuration (the text says which); 7 out of
 * memory. Needs the application (halmoret_application_open). */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_session_open(const halmoret_session_config* config,
                                                      halmoret_session** session);
/** Ends the session and releases its keyboard; NULL is ignored. Off the
 * application's thread nothing is ended (error 1000). */
HALMORET_HOSTKIT_EXPORT void halmoret_session_close(halmoret_session* session);
/** Gives the session its keyboard (the session takes a reference; the
 * caller keeps its own) and starts scanning. Returns 0; 5 for a NULL or a
 * second keyboard. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_session_set_keyboard(halmoret_session* session, halmoret_object* keyboard);
/** Runs the event loop until halmoret_session_quit; *exit_code (when not
 * NULL) is the code it was given. Returns 0, or 5 for a NULL session. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_session_run(halmoret_session* session, int32_t* exit_code);
/** Makes halmoret_session_run return with exit_code. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_session_quit(halmoret_session* session, int32_t exit_code);

#ifdef __cplusplus
}
#endif

#endif
