#ifndef HALMORET_HOSTKIT_SCANNER_C_H
#define HALMORET_HOSTKIT_SCANNER_C_H
/*
 * The host kit's switch scanner for hosts written in C (hostkit/scanner.h
 * says what it does). The host gives it the time and the switch's presses
 * and releases, each with its own time, in milliseconds of one monotonic
 * clock; the scanner fills a halmoret_scan_output saying what to show and
 * what to select. Errors are reported as in automation/halmoret_c.h.
 *
 *   halmoret_scan_settings settings = {.size = sizeof settings};
 *   halmoret_scan_settings_default(&settings);
 *   settings.mode = HALMORET_SCAN_ROW_COLUMN;
 *   halmoret_scanner* scanner;
 *   halmoret_scan_output out;
 *   halmoret_scanner_open(&settings, &scanner);
 *   halmoret_scanner_start(scanner, now(), &out);   then act on out
 *   ...
 *   halmoret_scanner_close(scanner);
 *
 * One thread at a time per scanner; the scanner calls nothing itself.
 */

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

enum { HALMORET_SCAN_ITEM = 0, HALMORET_SCAN_ROW_COLUMN = 1, HALMORET_SCAN_STEP = 2 };
enum { HALMORET_SCAN_RESTART_START = 0, HALMORET_SCAN_RESTART_SELECTED = 1 };
enum { HALMORET_SWITCH_SELECT = 0, HALMORET_SWITCH_MOVE = 1 };
/* halmoret_scan_output.event, as hostkit::ScanEvent */
enum {
  HALMORET_SCAN_NONE = 0,
  HALMORET_SCAN_SHOWN = 1,
  HALMORET_SCAN_GROUP_CHOSEN = 2,
  HALMORET_SCAN_SELECTED = 3,
  HALMORET_SCAN_STOPPED = 4,
  HALMORET_SCAN_RESUMED = 5,
  HALMORET_SCAN_REPEAT = 6,
  HALMORET_SCAN_TOO_SOON = 7,
  HALMORET_SCAN_NOTHING_SHOWN = 8,
  HALMORET_SCAN_TOO_SHORT = 9
};

/* The settings; times in milliseconds. `size` is set by the caller to
 * sizeof(halmoret_scan_settings) of its header, so the structure can grow. */
typedef struct halmoret_scan_settings {
  uint32_t size;
  int32_t mode;                    /* HALMORET_SCAN_ITEM (default), _ROW_COLUMN, _STEP */
  int64_t interval_ms;             /* 100 to 60000, default 1200 */
  int64_t first_item_pause_ms;     /* 0 to 60000, default 0 */
  int32_t loops;                   /* 0 (never stop) to 1000, default 4 */
  int32_t restart;                 /* HALMORET_SCAN_RESTART_START (default) or _SELECTED */
  int64_t ignore_repeat_ms;        /* 0 to 5000, default 300 */
  int64_t hold_ms;                 /* 0 to 10000, default 0 */
  int64_t delay_after_selection_ms; /* 0 to 60000, default 0 */
} halmoret_scan_settings;

/* What to do now: when `show` is nonzero call clsLindquay.Timer(show_id,
 * CLSID, show_type), then when `select` is nonzero deliver a selection to
 * the item select_id, select_type. */
typedef struct halmoret_scan_output {
  int16_t show, show_id, show_type;
  int16_t select, select_id, select_type;
  int32_t event; /* HALMORET_SCAN_... */
} halmoret_scan_output;

typedef struct halmoret_scanner halmoret_scanner;

/* Fills *settings with the defaults, its `size` kept. Returns 0, or 5 for a
 * NULL or a size smaller than the first version's. */
int32_t halmoret_scan_settings_default(halmoret_scan_settings* settings);
/* Returns 0 with *scanner set, 5 for a NULL, a bad size or a setting out of
 * range (the error text names it), 7 out of memory; *scanner is NULL on
 * failure. */
int32_t halmoret_scanner_open(const halmoret_scan_settings* settings, halmoret_scanner** scanner);
/* NULL is ignored. */
void halmoret_scanner_close(halmoret_scanner* scanner);

/* Each returns 0 and fills *out, or 5 for a NULL. */
int32_t halmoret_scanner_start(halmoret_scanner* scanner, int64_t now_ms, halmoret_scan_output* out);
int32_t halmoret_scanner_advance(halmoret_scanner* scanner, int64_t now_ms, halmoret_scan_output* out);
/* The switch `role` went down (down nonzero) or up at at_ms. */
int32_t halmoret_scanner_switch(halmoret_scanner* scanner, int32_t role, int32_t down, int64_t at_ms, int64_t now_ms,
                                halmoret_scan_output* out);
/* Stops scanning until halmoret_scanner_start; 5 for a NULL. */
int32_t halmoret_scanner_stop(halmoret_scanner* scanner);
/* *at_ms is when halmoret_scanner_advance wants to be called, or -1 for
 * never; returns 0, or 5 for a NULL. */
int32_t halmoret_scanner_next_call(const halmoret_scanner* scanner, int64_t* at_ms);
/* A new speed; 0, or 5 for a NULL or an interval out of range. */
int32_t halmoret_scanner_set_interval(halmoret_scanner* scanner, int64_t interval_ms);

#ifdef __cplusplus
}
#endif

#endif
