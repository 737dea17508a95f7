/* A host written in C, built by the pkg-config test with nothing but a C
 * compiler and `pkg-config --cflags --libs halmoret`: it opens the host kit,
 * creates its hub by ProgID and calls it with the identity by reference,
 * so the flags must reach the runtime's and the host kit's C interfaces. */
#include <stdio.h>
#include <string.h>

#include <halmoret/automation/halmoret_c.h>
#include <halmoret/hostkit/host_kit_c.h>

static int32_t pressed(void* context, const char* class_id) {
  snprintf(context, 64, "%s", class_id);
  return 0;
}

int main(void) {
  char heard[64] = "";
  halmoret_host_callbacks callbacks = {.size = sizeof callbacks, .context = heard, .vk_pressed = pressed};
  halmoret_host_kit* kit = NULL;
  halmoret_object* hub = NULL;
  int32_t status = halmoret_host_kit_open(&callbacks, &kit);
  if (status == 0) status = halmoret_create_object("Wexmoor.clsWexmoor", &hub);
  if (status == 0) {
    halmoret_arg identity = {halmoret_variant_string("{C0FFEE00-0000-0000-0000-000000000001}"), 1};
    status = halmoret_invoke(hub, NULL, "VKPressed", &identity, 1, NULL);
    halmoret_variant_clear(&identity.value);
  }
  if (status != 0) {
    fprintf(stderr, "error %d: %s\n", (int)status, halmoret_error_text());
    return 1;
  }
  halmoret_release(hub);
  halmoret_host_kit_close(kit);
  printf("C host: hub heard VKPressed %s\n", heard);
  return strcmp(heard, "{C0FFEE00-0000-0000-0000-000000000001}") == 0 ? 0 : 1;
}
