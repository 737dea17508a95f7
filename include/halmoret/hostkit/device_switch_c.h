#ifndef HALMORET_HOSTKIT_DEVICE_SWITCH_C_H
#define HALMORET_HOSTKIT_DEVICE_SWITCH_C_H
/**
 * @file
 * Switches read from input devices, for hosts written in C
 * (hostkit/device_switch.h says what they do). The host waits for the
 * descriptor halmoret_device_switch_fd gives to be readable and calls
 * halmoret_device_switch_read; it calls halmoret_device_switch_check every
 * retry_ms, and asks for the descriptor again after either (it changes
 * when the device goes away or comes back).
 *
 * \code
 *   int32_t select[] = {57};  // KEY_SPACE
 *   halmoret_device_switch_config config = {.size = sizeof config};
 *   halmoret_device_switch_config_default(&config);
 *   config.device = "Switch Interface";
 *   config.select_codes = select;
 *   config.select_count = 1;
 *   config.on_switch = pressed;   // pressed(context, role, down, stamp_ms)
 *   halmoret_device_switch* device;
 *   halmoret_device_switch_open(&config, &device);
 * \endcode
 *
 * Errors are reported as in automation/halmoret_c.h. One thread: every
 * function but halmoret_device_switch_close is called on the application's
 * thread and fails with 1000 (HALMORET_E_WRONG_THREAD) on any other.
 */

#include <stdint.h>

#include <halmoret/hostkit/hostkit_export.h>

#ifdef __cplusplus
extern "C" {
#endif

/** The switch `role` (HALMORET_SWITCH_SELECT or _MOVE of scanner_c.h) went
 * down (down 1) or up (0) at stamp_ms, the device's own time (0: none). */
typedef void (*halmoret_switch_callback)(void* context, int32_t role, int32_t down, uint64_t stamp_ms);
/** A line for the user: the device is missing, went away, is back... */
typedef void (*halmoret_report_callback)(void* context, const char* line);

/** An absolute axis as a switch (hostkit::AxisSwitch). */
typedef struct halmoret_axis_switch {
  int32_t code;       /**< an EV_ABS code */
  int32_t role;       /**< HALMORET_SWITCH_SELECT or _MOVE */
  int32_t threshold;  /**< down once the value reaches it */
  int32_t hysteresis; /**< up once back past the threshold by more: 0 or more */
  int32_t below;      /**< nonzero: down at or under the threshold */
} halmoret_axis_switch;

/** Which device, and which of its keys, buttons and axes are switches. */
typedef struct halmoret_device_switch_config {
  uint32_t size;                    /**< sizeof(halmoret_device_switch_config) of the caller's header; one that
                                         ends before the last member of the first version: error 5 */
  const char* device;               /**< a path, "vvvv:pppp" or a device's name (UTF-8) */
  const int32_t* select_codes;      /**< EV_KEY codes (0 to KEY_MAX) that select */
  uint32_t select_count;            /**< how many select_codes */
  const int32_t* move_codes;        /**< and that move */
  uint32_t move_count;              /**< how many move_codes */
  const halmoret_axis_switch* axes; /**< axes that act as switches */
  uint32_t axis_count;              /**< how many axes */
  int32_t grab;                     /**< nonzero: the device's presses reach no other program */
  int32_t retry_ms;                 /**< how often halmoret_device_switch_check is called; default 1000 */
  halmoret_switch_callback on_switch;  /**< hears each press and release; required */
  halmoret_report_callback on_report; /**< NULL: lines go nowhere */
  void* context;                    /**< given to both callbacks */
} halmoret_device_switch_config;

/** A key, button or axis found moving by halmoret_find_pressed_switch. */
typedef struct halmoret_found_switch {
  uint32_t size;     /**< sizeof(halmoret_found_switch) of the caller's header; smaller than the first
                          version's: error 5 */
  char path[256];    /**< the device's path, cut to fit */
  char name[256];    /**< the device's name, "" for a pipe */
  uint16_t vendor;   /**< the device's USB vendor, 0 for a pipe */
  uint16_t product;  /**< and product */
  int32_t type;      /**< EV_KEY or EV_ABS; 0: nothing moved in time */
  int32_t code;      /**< the key's, button's or axis's code */
  int32_t value;     /**< for an axis: where it went */
} halmoret_found_switch;

/** A device switch, opened by halmoret_device_switch_open and owned by the
 * caller until halmoret_device_switch_close. */
typedef struct halmoret_device_switch halmoret_device_switch;

/** Fills *config with the defaults (no device, the default codes of a
 * switch interface, a joystick and a mouse, retry_ms 1000), its size kept.
 * Returns 0, or 5 for a NULL or a size too small. The code arrays given
 * stay the library's. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_device_switch_config_default(halmoret_device_switch_config* config);
/** Opens the device (or starts looking for it): 0 with *device set, which
 * the caller closes with halmoret_device_switch_close; 5 for a NULL, a bad
 * size, no device, no on_switch or a code out of range; 7 out of memory. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_device_switch_open(const halmoret_device_switch_config* config,
                                                            halmoret_device_switch** device);
/** Closes the device; NULL is ignored. Never fails. */
HALMORET_HOSTKIT_EXPORT void halmoret_device_switch_close(halmoret_device_switch* device);
/** Sets *fd to the descriptor to wait on for reading, -1 while none. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_device_switch_fd(const halmoret_device_switch* device, int32_t* fd);
/** Handles a bounded batch of the events waiting; *more is set to 1 when
 * more may be waiting (call again after the host's other work). */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_device_switch_read(halmoret_device_switch* device, int32_t* more);
/** Opens a device that is not open; notices one replaced at its path. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_device_switch_check(halmoret_device_switch* device);
/** The EV_KEY code of a name (KEY_SPACE, BTN_LEFT) or a number; 5 for
 * neither. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_key_code(const char* name, int32_t* code);
/** "Press your switch": listens on every readable input device in folder
 * (NULL: /dev/input) for up to wait_ms and fills *found with the first key
 * or button pressed, or axis moved by a quarter of its range (type 0 when
 * none did). Returns 0, or 5 for a NULL found or a bad size. */
HALMORET_HOSTKIT_EXPORT int32_t halmoret_find_pressed_switch(int32_t wait_ms, const char* folder,
                                                             halmoret_found_switch* found);

#ifdef __cplusplus
}
#endif

#endif
