#ifndef HALMORET_AUTOMATION_ERROR_NUMBERS_C_H
#define HALMORET_AUTOMATION_ERROR_NUMBERS_C_H
/**
 * @file
 * The error numbers of the component runtime, for C and C++ alike: every
 * function of the C interface returns 0 or one of these, and the C++
 * interface's automation::Error carries the same numbers
 * (automation::errc takes its values from here). A number keeps its meaning
 * in every later release; new ones may be added.
 */

/** Success. */
#define HALMORET_OK 0
/** "Invalid procedure call or argument": a NULL, a relative path, a structure too small, no application open. */
#define HALMORET_E_INVALID_ARGUMENT 5
/** "Overflow": a number does not fit its parameter's type. */
#define HALMORET_E_OVERFLOW 6
/** "Out of memory". */
#define HALMORET_E_OUT_OF_MEMORY 7
/** "Type mismatch": an argument cannot be converted to its parameter's type. */
#define HALMORET_E_TYPE_MISMATCH 13
/** "Out of stack space": calls nested deeper than the runtime allows (HALMORET_MAX_NESTED_CALLS). */
#define HALMORET_E_OUT_OF_STACK 28
/** "Internal error": a failure inside a component, or an exception of any kind thrown by a host's callback. */
#define HALMORET_E_INTERNAL 51
/** "File not found": a module file does not exist. */
#define HALMORET_E_FILE_NOT_FOUND 53
/** "Permission denied": a file may not be read, or it or a folder on its path is not trusted. */
#define HALMORET_E_PERMISSION_DENIED 70
/** "Path/File access error": the registry could not be read or written. */
#define HALMORET_E_PATH_FILE_ACCESS 75
/** "Object variable not set": no object, a keyboard whose window is closed, or the application closed. */
#define HALMORET_E_OBJECT_NOT_SET 91
/** "Bad file format": a file that is not a registry or not a module. */
#define HALMORET_E_BAD_FILE_FORMAT 321
/** "Object required". */
#define HALMORET_E_OBJECT_REQUIRED 424
/** "Can't create object": no class under a ProgID, a module of another ABI, a creation that failed. */
#define HALMORET_E_CANNOT_CREATE 429
/** "Class doesn't support the expected interface". */
#define HALMORET_E_NO_INTERFACE 430
/** "Object doesn't support this property or method". */
#define HALMORET_E_NO_MEMBER 438
/** "Automation error": a host's method reported failure. */
#define HALMORET_E_FAILED 440
/** "Wrong number of arguments or invalid property assignment". */
#define HALMORET_E_WRONG_ARGUMENTS 450
/** "Called from a thread other than the application's": every call is made on the one thread that opened the
 * application or, without one, first used the runtime. */
#define HALMORET_E_WRONG_THREAD 1000

#endif
