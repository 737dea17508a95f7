#ifndef HALMORET_HOSTKIT_SCAN_LOG_C_H
#define HALMORET_HOSTKIT_SCAN_LOG_C_H
/**
 * @file
 * The summary of a carer's log (hostkit/scan_log_summary.h) for hosts
 * written in C: the text `halmoret-host --summarize FILE` prints. Errors are
 * reported as in automation/halmoret_c.h.
 *
 * \code
 *   halmoret_variant text;
 *   if (halmoret_scan_log_summarize(path, &text) == 0) {
 *     puts(text.value.string);
 *     halmoret_variant_clear(&text);
 *   }
 * \endcode
 */

#include <stdint.h>

#include <halmoret/automation/halmoret_c.h>
#include <halmoret/hostkit/hostkit_export.h>

#ifdef __cplusplus
extern "C" {
#endif

/** Sets *text to a HALMORET_STRING variant with the summary of the log at
 * `path`, which the caller frees with halmoret_variant_clear. Returns 0; 5
 * for a NULL or a file of which no line is a record of the log; 75 for a
 * file that cannot be read or is not a regular file. *text is empty on
 * failure. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_scan_log_summarize(const char* path, halmoret_variant* text);

#ifdef __cplusplus
}
#endif

#endif
