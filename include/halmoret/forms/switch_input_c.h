#ifndef HALMORET_FORMS_SWITCH_INPUT_C_H
#define HALMORET_FORMS_SWITCH_INPUT_C_H
/**
 * @file
 * The user's switch delivered to a keyboard window without the window
 * system's focus, for hosts written in C (forms/switch_input.h). Errors are
 * reported as in automation/halmoret_c.h.
 */

#include <stdint.h>

#include <halmoret/forms/forms_export.h>

#ifdef __cplusplus
extern "C" {
#endif

/** Presses and releases Space (32) or Enter (13) on the button holding the
 * focus inside the window `window` (the keyboard's hWnd), as
 * halmoret::forms::pressFocusedKey. Returns 0, 91 when no window has the
 * handle, 5 when it is hidden, no button holds its focus or the key is
 * neither. User-interface thread only. */
HALMORET_FORMS_EXPORT int32_t halmoret_forms_press_focused_key(intptr_t window, int16_t virtual_key);

#ifdef __cplusplus
}
#endif

#endif
