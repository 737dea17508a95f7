/* A switch-access host in C: the user's settings, their switch device
 * (switch-host-c /dev/input/by-id/usb-...; without one Space or Enter), a
 * keyboard scanned by the kit's session, each sentence the user writes
 * shown and spoken. The keyboard module must be registered first
 * (halmoret-register <prefix>/lib/.../libhalmoret.so). */
#include <stdio.h>

#include <halmoret/automation/halmoret_c.h>
#include <halmoret/forms/application_c.h>
#include <halmoret/hostkit/session_c.h>

static void said(void* context, const char* sentence) { (void)context, printf("sentence: %s\n", sentence), fflush(stdout); }
static void line(void* context, int32_t kind, const char* text) { (void)context, (void)kind, fprintf(stderr, "%s\n", text); }

static int failed(const char* what) { return fprintf(stderr, "%s: %s\n", what, halmoret_error_text()), 1; }

int main(int argc, char** argv) {
  halmoret_settings* settings;
  halmoret_session* session;
  halmoret_object* keyboard;
  int32_t problems = 0, status = 0;
  if (halmoret_application_open(&argc, argv) || halmoret_settings_open(&settings)) return failed("start");
  halmoret_settings_load(settings, NULL, &problems); /* the user's file */
  for (int32_t i = 0; i < problems; ++i) fprintf(stderr, "%s\n", halmoret_settings_problem(settings, i));
  if (argc > 1 && halmoret_settings_set(settings, "switch-device", argv[1])) return failed("switch-device");
  halmoret_settings_set(settings, "speak", "on"); /* the speech service, else espeak-ng */

  halmoret_session_config config = {.size = sizeof config, .settings = settings, .on_line = line, .on_sentence = said};
  if (halmoret_session_open(&config, &session)) return failed("session");
  if (halmoret_create_object("Halmoret.Scannable", &keyboard)) return failed("keyboard");
  if (halmoret_session_set_keyboard(session, keyboard)) return failed("scanning");
  puts("scanning: press your switch to select the highlighted key");
  fflush(stdout);
  halmoret_session_run(session, &status);
  halmoret_release(keyboard);
  halmoret_session_close(session);
  halmoret_settings_close(settings);
  halmoret_application_close();
  return status;
}
