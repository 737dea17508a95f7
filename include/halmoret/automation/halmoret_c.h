#ifndef HALMORET_AUTOMATION_HALMORET_C_H
#define HALMORET_AUTOMATION_HALMORET_C_H
/*
 * The component runtime for hosts written in C: create an object by ProgID,
 * invoke a member by name with an array of arguments, read the result, or
 * the error's number and text, and release the object. The same checks and
 * errors as the C++ runtime (automation/object.h, automation/class_table.h).
 *
 *   halmoret_object* keyboard;
 *   if (halmoret_create_object("Halmoret.Scannable", &keyboard) != 0)
 *     fprintf(stderr, "%d: %s\n", halmoret_error_number(), halmoret_error_text());
 *   halmoret_arg colours[3] = {{halmoret_variant_i4(0xFFFFFF), 0}, {halmoret_variant_i4(0xFF), 0},
 *                              {halmoret_variant_i2(0), 0}};
 *   halmoret_invoke(keyboard, "clsLindquay", "SetColor", colours, 3, NULL);
 *   halmoret_release(keyboard);
 *
 * One thread: every call is made on the host's user-interface thread.
 * Strings are UTF-8 and NUL-terminated.
 */

#include <stddef.h>
#include <stdint.h>

#include <halmoret/automation/automation_export.h>

#ifdef __cplusplus
extern "C" {
#endif

/* A reference to an automation object. Each one the runtime hands out is
 * released once, with halmoret_release. */
typedef struct halmoret_object halmoret_object;

typedef enum halmoret_vartype {
  HALMORET_EMPTY = 0,
  HALMORET_I2 = 1,     /* 16-bit integer */
  HALMORET_I4 = 2,     /* 32-bit integer; colours are 0x00BBGGRR */
  HALMORET_BOOL = 3,   /* 16-bit Boolean: true is -1, false is 0 */
  HALMORET_STRING = 4,
  HALMORET_OBJECT = 5
} halmoret_vartype;

/* A value. A string or object the runtime made belongs to the variant and
 * is freed by halmoret_variant_clear. A NULL string is the empty string. */
typedef struct halmoret_variant {
  halmoret_vartype type;
  union {
    int16_t i2;
    int32_t i4;
    int16_t boolean;
    char* string;
    halmoret_object* object;
  } value;
} halmoret_variant;

/* One argument of a call. By value (by_ref 0) the callee gets a copy and
 * the runtime only reads `value`, which may point at the caller's own
 * storage. By reference (by_ref nonzero) a callee that changes the value
 * changes `value`: the runtime clears the old one and writes the new one,
 * so a by-reference string or object must be one the runtime made. */
typedef struct halmoret_arg {
  halmoret_variant value;
  int by_ref;
} halmoret_arg;

/* Every function below that returns int32_t returns 0 on success or the
 * automation error number (429 "Can't create object", 438 no such member,
 * 450 wrong number of arguments, 13 type mismatch, 5 a NULL or bad argument,
 * 91 no object, ...), and records it for halmoret_error_number and
 * halmoret_error_text. */

/* A new object of the class registered under `prog_id` (exact,
 * case-sensitive), in the process's class table or the registry of modules.
 * Fails with 429 when no class is registered under it, or with the error of
 * the registry or the module loader (53 no such file, 70 not permitted or
 * not trusted, 75 unreadable, 321 not a registry or not a module, 429 a
 * module of another runtime version). *object is NULL on failure. */
HALMORET_AUTOMATION_EXPORT int32_t halmoret_create_object(const char* prog_id, halmoret_object** object);

/* Invokes `member` of the interface named `interface_name` (a name or an
 * IID), or, when it is NULL, of the default interface or else the first
 * interface that has it. `args` holds `count` arguments in call order (NULL
 * when `count` is 0). On success *result, when `result` is not NULL, holds
 * the member's value (HALMORET_EMPTY for none) and belongs to the caller;
 * on failure it is HALMORET_EMPTY. */
HALMORET_AUTOMATION_EXPORT int32_t halmoret_invoke(halmoret_object* object, const char* interface_name,
                                                   const char* member, halmoret_arg* args, size_t count,
                                                   halmoret_variant* result);

/* A second reference to the same object, or NULL for NULL; NULL, with
 * error 7, when out of memory. */
HALMORET_AUTOMATION_EXPORT halmoret_object* halmoret_add_ref(halmoret_object* object);
/* Releases one reference; the last one ends the object. NULL is ignored. */
HALMORET_AUTOMATION_EXPORT void halmoret_release(halmoret_object* object);

/* Values. halmoret_variant_string copies `text` (NULL is ""); on a failed
 * allocation it gives HALMORET_EMPTY and records error 7. */
HALMORET_AUTOMATION_EXPORT halmoret_variant halmoret_variant_i2(int16_t value);
HALMORET_AUTOMATION_EXPORT halmoret_variant halmoret_variant_i4(int32_t value);
HALMORET_AUTOMATION_EXPORT halmoret_variant halmoret_variant_bool(int value); /* nonzero is true (-1) */
HALMORET_AUTOMATION_EXPORT halmoret_variant halmoret_variant_string(const char* text);
/* Frees what the variant holds and makes it HALMORET_EMPTY. NULL is ignored. */
HALMORET_AUTOMATION_EXPORT void halmoret_variant_clear(halmoret_variant* variant);

/* The number of the last call's error on this thread (0 after a success),
 * and its text ("" after a success), valid until the next call. */
HALMORET_AUTOMATION_EXPORT int32_t halmoret_error_number(void);
HALMORET_AUTOMATION_EXPORT const char* halmoret_error_text(void);

#ifdef __cplusplus
}
#endif

#endif
