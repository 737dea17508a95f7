#ifndef HALMORET_HOSTKIT_SCANNER_C_H
#define HALMORET_HOSTKIT_SCANNER_C_H
/**
 * @file
 * The host kit's switch scanner for hosts written in C (hostkit/scanner.h
 * says what it does). The host gives it the time and the switch's presses
 * and releases, each with its own time, in milliseconds of one monotonic
 * clock; the scanner fills a halmoret_scan_output saying what to show and
 * what to select. Errors are reported as in automation/halmoret_c.h.
 *
 * \code
 *   halmoret_scan_settings settings = {.size = sizeof settings};
 *   halmoret_scan_settings_default(&settings);
 *   settings.mode = HALMORET_SCAN_ROW_COLUMN;
 *   halmoret_scanner* scanner;
 *   halmoret_scan_output out;
 *   halmoret_scanner_open(&settings, &scanner);
 *   halmoret_scanner_start(scanner, now(), &out);   // then act on out
 *   ...
 *   halmoret_scanner_close(scanner);
 * \endcode
 *
 * One thread: every function but halmoret_scanner_close is called on the
 * application's thread and fails with 1000 (HALMORET_E_WRONG_THREAD) on any
 * other; the scanner calls nothing itself.
 */

#include <stdint.h>

#include <halmoret/hostkit/hostkit_export.h>

#ifdef __cplusplus
extern "C" {
#endif

/** halmoret_scan_settings.mode, as hostkit::ScanMode. */
enum {
  HALMORET_SCAN_ITEM = 0,       /**< the keys one at a time, on the interval */
  HALMORET_SCAN_ROW_COLUMN = 1, /**< the group, then (after a press) its keys */
  HALMORET_SCAN_STEP = 2        /**< no timer: the Move switch steps, the Select switch selects */
};
/** halmoret_scan_settings.pattern, as hostkit::ScanPattern (the auto-scan modes). */
enum {
  HALMORET_SCAN_PATTERN_AUTO = 0,      /**< the highlight moves on the interval; a press selects */
  HALMORET_SCAN_PATTERN_INVERSE = 1,   /**< it moves only while the select switch is held; the release selects */
  HALMORET_SCAN_PATTERN_OVERSCAN = 2,  /**< fast; a press steps back slowly over backtrack_items, a second selects */
  HALMORET_SCAN_PATTERN_TWO_SWITCH = 3 /**< the move switch starts and stops the scan, the select switch selects */
};
/** halmoret_scan_settings.restart, as hostkit::RestartAt. */
enum {
  HALMORET_SCAN_RESTART_START = 0,   /**< after a selection, a new round from the first item */
  HALMORET_SCAN_RESTART_SELECTED = 1 /**< after a selection, the selected item again for a whole interval */
};
/** The `role` of halmoret_scanner_switch, as hostkit::SwitchRole. */
enum {
  HALMORET_SWITCH_SELECT = 0, /**< the switch that selects */
  HALMORET_SWITCH_MOVE = 1    /**< the switch that moves the highlight (step scanning only) */
};
/** halmoret_scan_output.event, as hostkit::ScanEvent. */
enum {
  HALMORET_SCAN_NONE = 0,           /**< nothing changed */
  HALMORET_SCAN_SHOWN = 1,          /**< a step is due: `show` */
  HALMORET_SCAN_GROUP_CHOSEN = 2,   /**< the press chose the group; `show` is its first key */
  HALMORET_SCAN_SELECTED = 3,       /**< `select` is the item chosen */
  HALMORET_SCAN_STOPPED = 4,        /**< the loops ran out; `show` clears the highlight; a press starts again */
  HALMORET_SCAN_RESUMED = 5,        /**< a press after STOPPED: scanning starts again, nothing is selected */
  HALMORET_SCAN_REPEAT = 6,         /**< a press within the ignore-repeat time: ignored */
  HALMORET_SCAN_TOO_SOON = 7,       /**< the item was on screen for less than the ignore-repeat time: ignored */
  HALMORET_SCAN_NOTHING_SHOWN = 8,  /**< nothing was highlighted at the press: ignored */
  HALMORET_SCAN_TOO_SHORT = 9,      /**< released before the hold time: ignored */
  HALMORET_SCAN_BACKED_OUT = 10,    /**< held for back_out_ms in a group: `show` is the first group again */
  HALMORET_SCAN_BACKTRACK = 11,     /**< overscan's first press: `show` is the item at the press, then it steps back */
  HALMORET_SCAN_PAUSED = 12         /**< two-switch: the move switch stopped the scan; RESUMED starts it again */
};

/** The settings; times in milliseconds. Each range and default is the
 * settings table's (hostkit/setting_limits.h, halmoret_setting_describe); a
 * value out of its range fails halmoret_scanner_open with 5, the error text
 * naming the setting. */
typedef struct halmoret_scan_settings {
  uint32_t size;                    /**< set by the caller to sizeof(halmoret_scan_settings) of its header, so the
                                         structure can grow: no byte beyond it is read or written, and a later
                                         release takes the defaults for what an older caller's has no room for.
                                         Below the first version's, ending inside a member or larger than this
                                         library's structure: error 5 */
  int32_t mode;                     /**< HALMORET_SCAN_ITEM (default), _ROW_COLUMN or _STEP */
  int64_t interval_ms;              /**< each step stays this long ("interval") */
  int64_t first_item_pause_ms;      /**< added to the first step of each round ("first-item-pause") */
  int32_t loops;                    /**< rounds without a press before scanning stops; 0: never ("loops") */
  int32_t restart;                  /**< HALMORET_SCAN_RESTART_START (default) or _SELECTED */
  int64_t ignore_repeat_ms;         /**< a press this soon after the last accepted press or release of the same
                                         switch, or on an item shown for less (at most half the interval), is
                                         ignored ("ignore-repeat") */
  int64_t hold_ms;                  /**< a press counts once held this long; 0: at once ("hold") */
  int64_t delay_after_selection_ms; /**< added to the step after a selection ("delay-after-selection") */
  /* The scan patterns: read only when `size` covers them, else their defaults. */
  int32_t pattern;                  /**< HALMORET_SCAN_PATTERN_AUTO (default), _INVERSE, _OVERSCAN or _TWO_SWITCH
                                         ("pattern"); step scanning takes only AUTO */
  int32_t backtrack_items;          /**< overscan: items stepped back over after the first press ("backtrack") */
  int64_t overscan_interval_ms;     /**< overscan: each step of the fast scan ("overscan-interval") */
  int64_t back_out_ms;              /**< in a chosen group, a press held this long goes back to the groups; 0:
                                         never, else above hold_ms; not with INVERSE ("back-out") */
} halmoret_scan_settings;

/** What to do now: when `show` is nonzero call clsLindquay.Timer(show_id,
 * CLSID, show_type), then when `select` is nonzero deliver a selection to
 * the item select_id, select_type. Every member is 0 when it has nothing. */
typedef struct halmoret_scan_output {
  int16_t show,   /**< nonzero: a step to show, first */
      show_id,    /**< the step's key or group number (0 with show_type 0 clears the highlight) */
      show_type;  /**< what show_id names: 0 a key, 1 a group (core/scan_vocabulary.h) */
  int16_t select, /**< nonzero: a selection to deliver, after the step */
      select_id,  /**< the selected item's key number (the item on screen at the press) */
      select_type; /**< what select_id names: 0 a key */
  int32_t event;  /**< why: a HALMORET_SCAN_ event (HALMORET_SCAN_NONE to HALMORET_SCAN_PAUSED) */
} halmoret_scan_output;

/** A scanner, opened by halmoret_scanner_open and owned by the caller until
 * halmoret_scanner_close. */
typedef struct halmoret_scanner halmoret_scanner;

/** Fills *settings with the defaults up to its `size`, which it keeps.
 * Returns 0, or 5 for a NULL or a size it does not read (see `size`). */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_scan_settings_default(halmoret_scan_settings* settings);
/** Returns 0 with *scanner set to a new scanner, which the caller closes with
 * halmoret_scanner_close; 5 for a NULL, a bad size or a setting out of range
 * (the error text names it), 7 out of memory; *scanner is NULL on failure. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_scanner_open(const halmoret_scan_settings* settings, halmoret_scanner** scanner);
/** Frees the scanner; NULL is ignored. Never fails. */
HALMORET_HOSTKIT_EXPORT void halmoret_scanner_close(halmoret_scanner* scanner);

/** Starts scanning from the first item, shown at once (again after
 * halmoret_scanner_stop), at now_ms. Returns 0 and fills *out, or 5 for a
 * NULL. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_scanner_start(halmoret_scanner* scanner, int64_t now_ms, halmoret_scan_output* out);
/** Time passed to now_ms: the step that is due, if any, or a held press that
 * now counts. Returns 0 and fills *out, or 5 for a NULL. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_scanner_advance(halmoret_scanner* scanner, int64_t now_ms, halmoret_scan_output* out);
/** The switch `role` (HALMORET_SWITCH_SELECT or _MOVE) went down (down
 * nonzero) or up at at_ms; now_ms is the time of the call, and an at_ms after
 * it counts as now_ms. Returns 0 and fills *out, or 5 for a NULL or another
 * role. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_scanner_switch(halmoret_scanner* scanner, int32_t role, int32_t down, int64_t at_ms, int64_t now_ms,
                                halmoret_scan_output* out);
/** Stops scanning until halmoret_scanner_start: presses do nothing and no
 * call is wanted. Returns 0, or 5 for a NULL. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_scanner_stop(halmoret_scanner* scanner);
/** Sets *at_ms to when halmoret_scanner_advance wants to be called, or -1 for
 * never; returns 0, or 5 for a NULL. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_scanner_next_call(const halmoret_scanner* scanner, int64_t* at_ms);
/** A new interval during use, in the range of "interval"; the step on screen
 * ends that long after it was shown. Returns 0, or 5 for a NULL or an
 * interval out of range. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_scanner_set_interval(halmoret_scanner* scanner, int64_t interval_ms);

#ifdef __cplusplus
}
#endif

#endif
