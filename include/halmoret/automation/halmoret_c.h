#ifndef HALMORET_AUTOMATION_HALMORET_C_H
#define HALMORET_AUTOMATION_HALMORET_C_H
/** \file
 * The component runtime for hosts written in C: create an object by ProgID,
 * invoke a member by name with an array of arguments, read the result, or
 * the error's number and text, and release the object. The same checks and
 * errors as the C++ runtime (automation/object.h, automation/class_table.h).
 *
 * \code
 *   halmoret_object* keyboard;
 *   if (halmoret_create_object("Halmoret.Scannable", &keyboard) != 0)
 *     fprintf(stderr, "%d: %s\n", halmoret_error_number(), halmoret_error_text());
 *   halmoret_arg colours[3] = {{halmoret_variant_i4(0xFFFFFF), 0}, {halmoret_variant_i4(0xFF), 0},
 *                              {halmoret_variant_i2(0), 0}};
 *   halmoret_invoke(keyboard, "clsLindquay", "SetColor", colours, 3, NULL);
 *   halmoret_release(keyboard);
 * \endcode
 *
 * Threads: one thread, the application's. Every call is made on the
 * host's user-interface thread, the one that runs the event loop, and no
 * object is handed to another thread.
 *
 * Errors: every function that returns int32_t returns 0 on success or the
 * automation error number, and records it for halmoret_error_number and
 * halmoret_error_text: 5 a NULL or bad argument, 6 a number that does not
 * fit, 7 out of memory, 13 type mismatch, 53 no such file, 70 not permitted
 * or not trusted, 75 a file that cannot be read or written, 91 no object
 * (a keyboard whose window is closed), 321 not a registry or not a module,
 * 429 cannot create the object, 430 no such interface, 438 no such member,
 * 450 wrong number of arguments, or a host component's own number.
 *
 * One thread: every call is made on the application's thread, the one that
 * opened the application (halmoret_application_open) or, without one, first
 * called the runtime. A call from any other thread fails with
 * HALMORET_E_WRONG_THREAD (1000, "Called from a thread other than the
 * application's") and does nothing; halmoret_add_ref then gives NULL and
 * halmoret_release keeps the reference. The variant functions work on any
 * thread (halmoret_variant_clear of an object releases it, as above); the
 * last error is per thread.
 * Strings are UTF-8 and NUL-terminated.
 */

#include <stddef.h>
#include <stdint.h>

#include <halmoret/automation/automation_export.h>
#include <halmoret/automation/error_numbers_c.h>
#include <halmoret/version.h>

/** The version these headers describe as one number, major * 1000 + minor (2000 for 2.0), to compare with
 * halmoret_version(). */
#define HALMORET_VERSION_NUMBER (HALMORET_VERSION_MAJOR * 1000 + HALMORET_VERSION_MINOR)

/** How deep calls may be nested (a host's callback calling the keyboard, whose call calls the host, ...): the call
 * one deeper fails with HALMORET_E_OUT_OF_STACK (28). Each keyboard call that calls the host back counts twice. */
#define HALMORET_MAX_NESTED_CALLS 64

#ifdef __cplusplus
extern "C" {
#endif

/** A reference to an automation object. Each one the runtime hands out is
 * released once, with halmoret_release. */
typedef struct halmoret_object halmoret_object;

/** The type of a halmoret_variant's value. */
typedef enum halmoret_vartype {
  HALMORET_EMPTY = 0,  /**< no value */
  HALMORET_I2 = 1,     /**< 16-bit integer */
  HALMORET_I4 = 2,     /**< 32-bit integer; colours are 0x00BBGGRR */
  HALMORET_BOOL = 3,   /**< 16-bit Boolean: true is -1, false is 0 */
  HALMORET_STRING = 4, /**< UTF-8 string */
  HALMORET_OBJECT = 5  /**< a reference to an object */
} halmoret_vartype;

/** A value. A string or object the runtime made belongs to the variant and
 * is freed by halmoret_variant_clear. A NULL string is the empty string. */
typedef struct halmoret_variant {
  halmoret_vartype type; /**< which member of `value` holds it */
  /** The value, by `type`; a string or object is owned by the variant. */
  union {
    int16_t i2;
    int32_t i4;
    int16_t boolean;
    char* string;
    halmoret_object* object;
  } value;
} halmoret_variant;

/** One argument of a call. By value (by_ref 0) the callee gets a copy and
 * the runtime only reads `value`, which may point at the caller's own
 * storage. By reference (by_ref nonzero) a callee that changes the value
 * changes `value`: the runtime clears the old one and writes the new one,
 * so a by-reference string or object must be one the runtime made. */
typedef struct halmoret_arg {
  halmoret_variant value; /**< the value, or the caller's variable by reference */
  int by_ref;             /**< nonzero: passed by reference */
} halmoret_arg;

/* Every function below that returns int32_t returns 0 on success or the
 * automation error number, a HALMORET_E_ constant of
 * <halmoret/automation/error_numbers_c.h> (429 "Can't create object", 438 no
 * such member, 450 wrong number of arguments, 13 type mismatch, 5 a NULL or
 * bad argument, 91 no object, 28 calls nested too deep, 1000 the wrong
 * thread, ...), and records it for halmoret_error_number and
 * halmoret_error_text. */

/** A new object of the class registered under `prog_id` (exact,
 * case-sensitive), in the process's class table or the registry of modules.
 * Fails with 429 when no class is registered under it, or with the error of
 * the registry or the module loader (53 no such file, 70 not permitted or
 * not trusted, 75 unreadable, 321 not a registry or not a module, 429 a
 * module of another runtime version). The new reference is the caller's,
 * released with halmoret_release; *object is NULL on failure. */
HALMORET_AUTOMATION_EXPORT int32_t halmoret_create_object(const char* prog_id, halmoret_object** object);

/** Invokes `member` of the interface named `interface_name` (a name or an
 * IID), or, when it is NULL, of the default interface or else the first
 * interface that has it. `args` holds `count` arguments in call order (NULL
 * when `count` is 0). On success *result, when `result` is not NULL, holds
 * the member's value (HALMORET_EMPTY for none) and belongs to the caller;
 * on failure it is HALMORET_EMPTY. Fails with 91 for a NULL object, 5 for a
 * NULL member (or NULL args with a nonzero count),
 * 430 when the object has no such interface, 438 when no interface has the
 * member, 450 for the wrong number of arguments, 13 when an argument cannot
 * be converted to its parameter's type, 6 when a number does not fit, or
 * with the member's own error (91 for a keyboard whose window is closed). */
HALMORET_AUTOMATION_EXPORT int32_t halmoret_invoke(halmoret_object* object, const char* interface_name,
                                                   const char* member, halmoret_arg* args, size_t count,
                                                   halmoret_variant* result);

/**
 * The class identifier registered for `prog_id` (exact, case-sensitive), in the process's class table or else the
 * registry of modules, as the C++ ClsidFromProgId gives it: "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
 *
 * On success *clsid is a HALMORET_STRING variant that belongs to the caller (halmoret_variant_clear frees it) and
 * may be passed on as an argument; on failure it is HALMORET_EMPTY.
 *
 * @return 0; HALMORET_E_INVALID_ARGUMENT (5) when `prog_id` or `clsid` is NULL; HALMORET_E_CANNOT_CREATE (429)
 * naming the ProgID when no class is registered under it; the registry's error (70, 75, 321) when it cannot be
 * read; HALMORET_E_WRONG_THREAD off the application's thread.
 */
HALMORET_AUTOMATION_EXPORT int32_t halmoret_clsid_from_progid(const char* prog_id, halmoret_variant* clsid);

/**
 * The version of the library loaded at run time, as HALMORET_VERSION_NUMBER gives the headers' (2000 for 2.0).
 * A host built against major version M works with any library of major M and a minor at least its own:
 * `halmoret_version() / 1000 == HALMORET_VERSION_MAJOR && halmoret_version() >= HALMORET_VERSION_NUMBER`.
 * Any thread, any time; never fails.
 */
HALMORET_AUTOMATION_EXPORT int32_t halmoret_version(void);

/** A second reference to the same object, or NULL for NULL; NULL, with error 7 (HALMORET_E_OUT_OF_MEMORY) when
 * out of memory, or 1000 (HALMORET_E_WRONG_THREAD) off the application's thread. The caller releases it. */
HALMORET_AUTOMATION_EXPORT halmoret_object* halmoret_add_ref(halmoret_object* object);
/** Releases one reference; the last one ends the object, or, inside one of the object's own calls (a callback),
 * ends it when that call returns. NULL is ignored; off the application's thread nothing is released (error 1000).
 * It does not change the last error otherwise. */
HALMORET_AUTOMATION_EXPORT void halmoret_release(halmoret_object* object);

/** A HALMORET_I2 variant of `value`. */
HALMORET_AUTOMATION_EXPORT halmoret_variant halmoret_variant_i2(int16_t value);
/** A HALMORET_I4 variant of `value`. */
HALMORET_AUTOMATION_EXPORT halmoret_variant halmoret_variant_i4(int32_t value);
/** A HALMORET_BOOL variant: nonzero `value` is true (-1), 0 is false. */
HALMORET_AUTOMATION_EXPORT halmoret_variant halmoret_variant_bool(int value);
/** A HALMORET_STRING variant holding a copy of `text` (NULL is ""), freed by
 * halmoret_variant_clear; on a failed allocation HALMORET_EMPTY, with error 7
 * recorded. */
HALMORET_AUTOMATION_EXPORT halmoret_variant halmoret_variant_string(const char* text);
/** Frees what the variant holds and makes it HALMORET_EMPTY. NULL is ignored. */
HALMORET_AUTOMATION_EXPORT void halmoret_variant_clear(halmoret_variant* variant);

/** The number of the last call's error on this thread (0 after a success). */
HALMORET_AUTOMATION_EXPORT int32_t halmoret_error_number(void);
/** The text of the last call's error on this thread ("" after a success),
 * owned by the runtime and valid until the next call. */
HALMORET_AUTOMATION_EXPORT const char* halmoret_error_text(void);
/** The standard text of error `number`, as an error's text starts ("Type mismatch" for
 * HALMORET_E_TYPE_MISMATCH, "Called from a thread other than the application's" for
 * HALMORET_E_WRONG_THREAD), or "Application-defined or object-defined error" for a number of no standard
 * meaning (a host component's own). Static, never NULL; any thread, any time; never fails. */
HALMORET_AUTOMATION_EXPORT const char* halmoret_error_description(int32_t number);

#ifdef __cplusplus
}
#endif

#endif
