#ifndef HALMORET_HOSTKIT_SETTINGS_C_H
#define HALMORET_HOSTKIT_SETTINGS_C_H
/**
 * @file
 * The settings table and the settings file (hostkit/settings.h says what
 * they hold and how the file is kept) for hosts written in C. Errors are
 * reported as in automation/halmoret_c.h.
 *
 * \code
 *   halmoret_settings* settings;
 *   int32_t problems;
 *   halmoret_settings_open(&settings);
 *   halmoret_settings_load(settings, NULL, &problems);     // the user's file
 *   for (int32_t i = 0; i < problems; ++i) fprintf(stderr, "%s\n", halmoret_settings_problem(settings, i));
 *   halmoret_settings_set(settings, "interval", "1500");
 *   halmoret_scan_settings scan = {.size = sizeof scan};
 *   halmoret_settings_scan(settings, &scan);                 // then halmoret_scanner_open(&scan, ...)
 *   halmoret_settings_save(settings, NULL, "interval");
 *   halmoret_settings_close(settings);
 * \endcode
 *
 * One thread: every function but halmoret_settings_close is called on the
 * application's thread and fails with 1000 (HALMORET_E_WRONG_THREAD) on any
 * other.
 */

#include <stdint.h>

#include <halmoret/automation/halmoret_c.h>
#include <halmoret/hostkit/hostkit_export.h>
#include <halmoret/hostkit/scanner_c.h>

#ifdef __cplusplus
extern "C" {
#endif

/** halmoret_setting_info.type, as hostkit::SettingType. */
enum {
  HALMORET_SETTING_WHOLE = 0, /**< a whole number from `low` to `high` */
  HALMORET_SETTING_FLAG = 1,  /**< "on" or "off" */
  HALMORET_SETTING_WORD = 2,  /**< one of `choices` */
  HALMORET_SETTING_TEXT = 3   /**< any text but "" */
};

/** One row of the settings table. Its strings are the library's, valid
 * while it is loaded. */
typedef struct halmoret_setting_info {
  uint32_t size;          /**< set by the caller to sizeof(halmoret_setting_info) of its header, so the
                               structure can grow; only the members it covers are written; smaller than the
                               first version's: error 5 */
  int32_t type;           /**< a HALMORET_SETTING_ type */
  const char* name;       /**< "interval": the name the functions below and the error texts use */
  const char* option;     /**< "--interval" */
  const char* file_key;   /**< "interval"; "" when the settings file does not hold it */
  const char* value_name; /**< "MS" in the help text; "" for a flag */
  int64_t low;            /**< a whole number's smallest value, else 0 */
  int64_t high;           /**< a whole number's largest value, else 0 */
  const char* fallback;   /**< the default, as halmoret_settings_set takes it ("" for none) */
  const char* unit;       /**< "ms", "words a minute" or "" */
  const char* choices;    /**< a word's words, comma-separated; "" else */
  const char* help;       /**< what it does */
} halmoret_setting_info;

/** Every setting's value, opened by halmoret_settings_open and owned by the
 * caller until halmoret_settings_close. */
typedef struct halmoret_settings halmoret_settings;

/** The number of rows of the settings table. Any thread; never fails. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_setting_count(void);
/** Fills *info with row `index` (0 to halmoret_setting_count() - 1), its
 * `size` kept. Returns 0, or 5 for a NULL, a size smaller than the first
 * version's or an index out of range. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_setting_describe(int32_t index, halmoret_setting_info* info);

/** Returns 0 with *settings set to the table's defaults, which the caller
 * closes with halmoret_settings_close; 5 for a NULL, 7 out of memory. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_settings_open(halmoret_settings** settings);
/** Frees the settings; NULL is ignored. Never fails. */
HALMORET_HOSTKIT_EXPORT void halmoret_settings_close(halmoret_settings* settings);

/** Sets the setting `name` (or its option, "--interval") to `value`, written
 * as on the command line ("1500", "group", "on"). Returns 0; 5 for a NULL,
 * an unknown name or a value it does not take, the text saying why and
 * showing the value as written; nothing changes on failure. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_settings_set(halmoret_settings* settings, const char* name, const char* value);
/** Sets *value to a HALMORET_STRING variant, the caller's, of the setting's
 * value as halmoret_settings_set takes it. Returns 0, or 5 for a NULL or an
 * unknown name (*value is then HALMORET_EMPTY). */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_settings_get(const halmoret_settings* settings, const char* name,
                                                      halmoret_variant* value);
/** Fills *scan with the scanner's settings, its `size` kept, for
 * halmoret_scanner_open. Returns 0, or 5 for a NULL or a size smaller than
 * the first version's. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_settings_scan(const halmoret_settings* settings, halmoret_scan_settings* scan);

/** Sets *path to a HALMORET_STRING variant, the caller's, of the user's
 * settings file: $XDG_CONFIG_HOME/halmoret/host.json, or
 * ~/.config/halmoret/host.json when XDG_CONFIG_HOME is unset or relative.
 * Returns 0, or 5 for a NULL. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_settings_path(halmoret_variant* path);
/** Applies the settings file at `path` (NULL: halmoret_settings_path's) and
 * sets *problems, when not NULL, to the number of lines saying what was bad,
 * read with halmoret_settings_problem. A missing file, or one that cannot
 * be used, is no error: it leaves the settings as they were, with a line.
 * Returns 0, or 5 for a NULL settings. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_settings_load(halmoret_settings* settings, const char* path, int32_t* problems);
/** Line `index` of the last halmoret_settings_load, "FILE: ...", owned by
 * the settings and valid until the next load; NULL for an index out of
 * range or NULL settings. */
HALMORET_HOSTKIT_EXPORT const char* halmoret_settings_problem(const halmoret_settings* settings, int32_t index);
/** Writes the setting `name` into the file at `path` (NULL:
 * halmoret_settings_path's), keeping every other key of the file. Returns
 * 0; 5 for a NULL or a name the settings file does not hold; 75 when the
 * file cannot be written, or could not be read and so is kept as it is,
 * the text saying why. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_settings_save(const halmoret_settings* settings, const char* path,
                                                       const char* name);

#ifdef __cplusplus
}
#endif

#endif
