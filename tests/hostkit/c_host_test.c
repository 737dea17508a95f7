/* A host written in C, through the C interface only: it opens the
 * application, registers the keyboard module by its entry point and its own
 * host components by C callbacks, creates Halmoret.Scannable by ProgID, sets
 * the colours, runs three scan steps, a press and the sentence (arguments by
 * reference), and checks what its hub and sentence component heard, and that
 * the keyboard's and the host's errors reach it intact. With
 * --exit-without-closing it then returns from main holding the keyboard, the
 * kit and the application, as a careless host does: the process must still
 * exit with status 0. */

#define _POSIX_C_SOURCE 200809L

#include <dlfcn.h>
#include <stdarg.h>
#include <stddef.h>
#include <stdio.h>
#include <string.h>

#include <halmoret/automation/halmoret_c.h>
#include <halmoret/forms/application_c.h>
#include <halmoret/hostkit/host_kit_c.h>

enum { MaxHeard = 16, LineSize = 256 };

struct hub {
  char heard[MaxHeard][LineSize];
  int count;
  int fail_next_press;
};

static int failures = 0;
static halmoret_object* kept_keyboard;
static halmoret_host_kit* kept_kit;
static halmoret_variant kept_identity;

#define CHECK(condition)                                                                                   \
  do {                                                                                                     \
    if (!(condition)) {                                                                                    \
      fprintf(stderr, "%s:%d: failed: %s (last error %d: %s)\n", __FILE__, __LINE__, #condition,           \
              (int)halmoret_error_number(), halmoret_error_text());                                        \
      ++failures;                                                                                          \
    }                                                                                                      \
  } while (0)

static void hear(struct hub* hub, const char* format, ...) {
  va_list args;
  if (hub->count == MaxHeard) return;
  va_start(args, format);
  vsnprintf(hub->heard[hub->count++], LineSize, format, args);
  va_end(args);
}

static int32_t vk_init(void* context, int16_t kind, const char* version, const char* class_id) {
  hear(context, "VKInit %d [%s] %s", kind, version, class_id);
  return 0;
}

static int32_t vk_pressed(void* context, const char* class_id) {
  struct hub* hub = context;
  hear(hub, "VKPressed %s", class_id);
  if (hub->fail_next_press) {
    hub->fail_next_press = 0;
    return HALMORET_E_FAILED;
  }
  return 0;
}

static int32_t communicate(void* context, const char* text, const char* class_id) {
  hear(context, "Communicate %s %s", text, class_id);
  return 0;
}

static int32_t timer(halmoret_object* keyboard, int16_t id, const char* identity) {
  halmoret_arg args[3];
  args[0].value = halmoret_variant_i2(id);
  args[0].by_ref = 0;
  args[1].value.type = HALMORET_STRING;
  args[1].value.value.string = (char*)identity; /* by value: only read */
  args[1].by_ref = 0;
  args[2].value = halmoret_variant_i2(0);
  args[2].by_ref = 0;
  return halmoret_invoke(keyboard, "clsLindquay", "Timer", args, 3, NULL);
}

static int register_module(void) {
  char text[512] = "";
  int32_t (*register_server)(char*, size_t) = NULL;
  void* module = dlopen(HALMORET_MODULE, RTLD_NOW);
  if (!module) {
    fprintf(stderr, "cannot load %s: %s\n", HALMORET_MODULE, dlerror());
    return 0;
  }
  *(void**)&register_server = dlsym(module, "halmoret_register_server");
  if (!register_server || register_server(text, sizeof text) != 0) {
    fprintf(stderr, "cannot register %s: %s\n", HALMORET_MODULE, text);
    return 0;
  }
  return 1;
}

int main(int argc, char** argv) {
  struct hub hub;
  halmoret_host_callbacks callbacks;
  halmoret_host_kit* kit = NULL;
  halmoret_object* utility = NULL;
  halmoret_object* keyboard = NULL;
  halmoret_arg progid;
  halmoret_arg colours[3];
  halmoret_arg test[2];
  halmoret_variant identity;
  halmoret_variant runtime_identity;
  char expected[LineSize];
  int waited;
  int16_t step;

  /* The library loaded is the one these headers describe, or a later minor. */
  CHECK(halmoret_version() / 1000 == HALMORET_VERSION_MAJOR && halmoret_version() >= HALMORET_VERSION_NUMBER);

  memset(&hub, 0, sizeof hub);
  memset(&callbacks, 0, sizeof callbacks);
  callbacks.size = sizeof callbacks;
  callbacks.context = &hub;
  callbacks.vk_init = vk_init;
  callbacks.vk_pressed = vk_pressed;
  callbacks.communicate = communicate;

  CHECK(halmoret_application_open(&argc, argv) == 0);
  if (!register_module()) return 1;
  CHECK(halmoret_host_kit_open(NULL, &kit) == HALMORET_E_INVALID_ARGUMENT);
  CHECK(strcmp(halmoret_error_text(), "halmoret_host_kit_open: callbacks is NULL") == 0);
  CHECK(halmoret_host_kit_open(&callbacks, &kit) == 0);

  /* The identity the keyboard will use, from the host's own utility. */
  CHECK(halmoret_create_object("Pindrel.clsClassID", &utility) == 0);
  progid.value = halmoret_variant_string("Halmoret.Publisher");
  progid.by_ref = 0;
  CHECK(halmoret_invoke(utility, NULL, "GetClassID", &progid, 1, &identity) == 0);
  CHECK(identity.type == HALMORET_STRING && identity.value.string[0] == '{');
  halmoret_variant_clear(&progid.value);
  halmoret_release(utility);
  if (identity.type != HALMORET_STRING) return 1;
  /* The runtime answers the same without the host's utility. */
  CHECK(halmoret_clsid_from_progid("Halmoret.Publisher", &runtime_identity) == HALMORET_OK);
  CHECK(runtime_identity.type == HALMORET_STRING && strcmp(runtime_identity.value.string, identity.value.string) == 0);
  halmoret_variant_clear(&runtime_identity);
  CHECK(halmoret_clsid_from_progid("Halmoret.Nothing", &runtime_identity) == HALMORET_E_CANNOT_CREATE);
  CHECK(runtime_identity.type == HALMORET_EMPTY);

  CHECK(halmoret_create_object("Halmoret.Scannable", &keyboard) == 0);
  if (!keyboard) return 1;
  /* The keyboard registers with the hub a second after its window loads. */
  for (waited = 0; waited < 50 && hub.count == 0; ++waited) halmoret_run_event_loop(100);
  snprintf(expected, sizeof expected, "VKInit 1 [1.2.3.4. ] %s", identity.value.string);
  CHECK(hub.count == 1 && strcmp(hub.heard[0], expected) == 0);

  colours[0].value = halmoret_variant_i4(0x00FFFFFF);
  colours[1].value = halmoret_variant_i4(0x000000FF);
  colours[2].value = halmoret_variant_i2(0);
  colours[0].by_ref = colours[1].by_ref = colours[2].by_ref = 0;
  CHECK(halmoret_invoke(keyboard, "clsLindquay", "SetColor", colours, 3, NULL) == 0);
  for (step = 1; step <= 3; ++step) CHECK(timer(keyboard, step, identity.value.string) == 0);

  CHECK(halmoret_invoke(keyboard, NULL, "frmObj_Pressed", NULL, 0, NULL) == 0);
  snprintf(expected, sizeof expected, "VKPressed %s", identity.value.string);
  CHECK(hub.count == 2 && strcmp(hub.heard[1], expected) == 0);

  /* The window's Test event with 1 sends the sentence; both by reference. */
  test[0].value = halmoret_variant_i2(1);
  test[1].value = halmoret_variant_string("όλοι μόνος πάντα άγγελος");
  test[0].by_ref = test[1].by_ref = 1;
  CHECK(halmoret_invoke(keyboard, "_Scannable", "frmObj_Test", test, 2, NULL) == 0);
  snprintf(expected, sizeof expected, "Communicate όλοι μόνος πάντα άγγελος %s", identity.value.string);
  CHECK(hub.count == 3 && strcmp(hub.heard[2], expected) == 0);
  CHECK(test[1].value.type == HALMORET_STRING && strcmp(test[1].value.value.string, "όλοι μόνος πάντα άγγελος") == 0);
  halmoret_variant_clear(&test[1].value);

  /* The hub's refusal is the keyboard's failure, and the runtime's checks hold. */
  hub.fail_next_press = 1;
  CHECK(halmoret_invoke(keyboard, NULL, "frmObj_Pressed", NULL, 0, NULL) == HALMORET_E_FAILED);
  CHECK(strcmp(halmoret_error_text(), "Automation error") == 0);
  CHECK(halmoret_invoke(keyboard, "clsLindquay", "Timer", colours, 2, NULL) == HALMORET_E_WRONG_ARGUMENTS);
  CHECK(halmoret_invoke(keyboard, "clsLindquay", "Timer", NULL, 3, NULL) == HALMORET_E_INVALID_ARGUMENT);
  CHECK(halmoret_create_object("Halmoret.Nothing", &utility) == HALMORET_E_CANNOT_CREATE && utility == NULL);

  if (argc > 1 && strcmp(argv[1], "--exit-without-closing") == 0) {
    /* Held to the end, as a host holds them in its globals. */
    kept_keyboard = keyboard;
    kept_kit = kit;
    kept_identity = identity;
    return failures ? 1 : 0;
  }

  halmoret_release(keyboard);
  halmoret_run_event_loop(0);
  halmoret_host_kit_close(kit);
  halmoret_variant_clear(&identity);
  halmoret_application_close();
  if (failures) fprintf(stderr, "%d checks failed\n", failures);
  return failures ? 1 : 0;
}
