#ifndef HALMORET_HOSTKIT_SELECTION_C_H
#define HALMORET_HOSTKIT_SELECTION_C_H
/**
 * @file
 * The scanner's selection delivered to a keyboard, for hosts written in C
 * (hostkit/selection.h). Errors are reported as in automation/halmoret_c.h.
 */

#include <stddef.h>
#include <stdint.h>

#include <halmoret/automation/halmoret_c.h>
#include <halmoret/hostkit/hostkit_export.h>

#ifdef __cplusplus
extern "C" {
#endif

/** Presses and releases Space on the key `keyboard` highlights, with that
 * key's own effects, as halmoret::hostkit::pressHighlightedKey. Returns 0,
 * 5 when `keyboard` is NULL, its window hidden or no key of it has the
 * focus, 91 when its window is closed. Application thread only. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_press_highlighted_key(halmoret_object* keyboard);

/** Copies the caption of the key `keyboard` highlights into `caption`, a
 * buffer of `size` bytes, NUL-terminated, and sets *length (when not NULL)
 * to the caption's length in bytes without the NUL. A caption that does
 * not fit fails with 5 and leaves *length the size needed less one, so a
 * call with size 0 asks for it. Errors otherwise as
 * halmoret_press_highlighted_key. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_highlighted_key_caption(halmoret_object* keyboard, char* caption,
                                                                 size_t size, size_t* length);

#ifdef __cplusplus
}
#endif

#endif
