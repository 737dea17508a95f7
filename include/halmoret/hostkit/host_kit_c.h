#ifndef HALMORET_HOSTKIT_HOST_KIT_C_H
#define HALMORET_HOSTKIT_HOST_KIT_C_H
/** \file
 * The host kit for hosts written in C: the class-id utility
 * "Pindrel.clsClassID", the keyboard-event hub "Wexmoor.clsWexmoor" and the
 * sentence component "Interface.Sentence", registered in one call, each
 * method calling the host's C callback. Errors are reported as in
 * automation/halmoret_c.h; the kit is opened, closed and called on the
 * application's thread only (HALMORET_E_WRONG_THREAD elsewhere).
 *
 * \code
 *   static int32_t pressed(void* context, const char* class_id) { select(context); return 0; }
 *   halmoret_host_callbacks callbacks = {.size = sizeof callbacks, .context = &host, .vk_pressed = pressed};
 *   halmoret_host_kit* kit;
 *   halmoret_host_kit_open(&callbacks, &kit);
 *   ... create and drive keyboards ...
 *   halmoret_host_kit_close(kit);
 * \endcode
 *
 * Threads: opened and closed on the application's thread; the callbacks
 * run on it, inside the keyboard's call.
 */

#include <stddef.h>
#include <stdint.h>

#include <halmoret/hostkit/hostkit_export.h>

#ifdef __cplusplus
extern "C" {
#endif

/**
 * What the host does on each call; strings are UTF-8 and valid for the call only. Each callback returns 0 to
 * accept the call or an error number (HALMORET_E_...) to fail it: the keyboard's operation that made the call ends
 * with that error. A NULL callback accepts the call. Callbacks run on the application's thread.
 *
 * `size` comes first and is set to sizeof(halmoret_host_callbacks) as the host was built: later releases add
 * members at the end only, and accept the smaller structure of a host built before them, taking the callbacks it
 * has no room for as NULL. The library reads no byte beyond `size`, and only whole members count: a size that ends
 * inside a member is refused.
 */
typedef struct halmoret_host_callbacks {
  size_t size;   /**< sizeof(halmoret_host_callbacks); at least HALMORET_HOST_CALLBACKS_MIN_SIZE */
  void* context; /**< handed to every callback */
  /** kind and version are the fixed 1 and "1.2.3.4. " */
  int32_t (*vk_init)(void* context, int16_t kind, const char* version, const char* class_id);
  /** the hub's VKPressed: the user selected the highlighted key */
  int32_t (*vk_pressed)(void* context, const char* class_id);
  /** the hub's VKGoNext: the user asks for the next keyboard */
  int32_t (*vk_go_next)(void* context, const char* class_id);
  /** the hub's VKRemoveMe: the user closed the keyboard's window */
  int32_t (*vk_remove_me)(void* context, const char* class_id);
  /** the sentence component's Communicate: a sentence to speak or show */
  int32_t (*communicate)(void* context, const char* text, const char* class_id);
} halmoret_host_callbacks;

/** The smallest `size` accepted: the structure up to and including `context`. */
#define HALMORET_HOST_CALLBACKS_MIN_SIZE (offsetof(halmoret_host_callbacks, context) + sizeof(void*))

/** The registered components, from halmoret_host_kit_open until
 * halmoret_host_kit_close. */
typedef struct halmoret_host_kit halmoret_host_kit;

/**
 * Registers the three components, replacing any classes registered under their ProgIDs before; the callbacks are
 * copied. *kit is NULL on failure.
 * @return 0; HALMORET_E_INVALID_ARGUMENT (5) when `callbacks` or `kit` is NULL, or when callbacks->size is 0, below
 * HALMORET_HOST_CALLBACKS_MIN_SIZE, ends inside a member or is larger than this library's structure (a host built
 * for a newer release), the text naming it; HALMORET_E_OUT_OF_MEMORY (7); HALMORET_E_WRONG_THREAD off the application's thread.
 */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_host_kit_open(const halmoret_host_callbacks* callbacks, halmoret_host_kit** kit);
/**
 * Unregisters the components this kit registered (not those of a kit opened after it under the same ProgIDs).
 * Component objects still alive keep calling the callbacks, so `context` must outlive them. NULL is ignored.
 * On the application's thread only (elsewhere it does nothing).
 */
HALMORET_HOSTKIT_EXPORT void halmoret_host_kit_close(halmoret_host_kit* kit);

#ifdef __cplusplus
}
#endif

#endif
