#pragma once
/// \file
/// Automation errors: a number and a description in plain English.
/// Code inside the runtime and the components throws Error; the dispatch
/// boundary (Object::invoke, CreateObject, EventSource::raise) catches it and
/// hands it to the caller as a Result.
///
/// Threads: an Error is a plain value; the runtime that makes them is used
/// on the application's thread only.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <halmoret/automation/automation_export.h>
#include <halmoret/automation/error_numbers_c.h>

namespace halmoret::automation {

/// The error numbers the runtime, the host kit and the keyboards use, with
/// their standard descriptions.
namespace errc {
/// The error numbers, from <halmoret/automation/error_numbers_c.h> (their one home, shared with C).
inline constexpr std::int32_t InvalidCall = HALMORET_E_INVALID_ARGUMENT;  ///< "Invalid procedure call or argument": a NULL, a relative path
inline constexpr std::int32_t Overflow = HALMORET_E_OVERFLOW;             ///< "Overflow"
inline constexpr std::int32_t OutOfMemory = HALMORET_E_OUT_OF_MEMORY;     ///< "Out of memory"
inline constexpr std::int32_t TypeMismatch = HALMORET_E_TYPE_MISMATCH;    ///< "Type mismatch"
inline constexpr std::int32_t OutOfStack = HALMORET_E_OUT_OF_STACK;       ///< "Out of stack space": calls nested too deep
inline constexpr std::int32_t Internal = HALMORET_E_INTERNAL;             ///< "Internal error"
inline constexpr std::int32_t FileNotFound = HALMORET_E_FILE_NOT_FOUND;   ///< "File not found"
inline constexpr std::int32_t PermissionDenied = HALMORET_E_PERMISSION_DENIED;  ///< "Permission denied": not allowed, or not trusted
inline constexpr std::int32_t PathFileAccess = HALMORET_E_PATH_FILE_ACCESS;  ///< "Path/File access error": a file could not be read or written
inline constexpr std::int32_t ObjectNotSet = HALMORET_E_OBJECT_NOT_SET;   ///< "Object variable not set"
inline constexpr std::int32_t ObjectRequired = HALMORET_E_OBJECT_REQUIRED;  ///< "Object required"
inline constexpr std::int32_t CannotCreate = HALMORET_E_CANNOT_CREATE;    ///< no class under a ProgID, creation failed, a module of another ABI
inline constexpr std::int32_t NoInterface = HALMORET_E_NO_INTERFACE;      ///< object does not implement the interface asked for
inline constexpr std::int32_t NoMember = HALMORET_E_NO_MEMBER;            ///< "Object doesn't support this property or method"
inline constexpr std::int32_t WrongArguments = HALMORET_E_WRONG_ARGUMENTS;  ///< "Wrong number of arguments or invalid property assignment"
inline constexpr std::int32_t BadFileFormat = HALMORET_E_BAD_FILE_FORMAT;  ///< a file that is not a registry or not a module
inline constexpr std::int32_t Failed = HALMORET_E_FAILED;                 ///< a host method reported failure
inline constexpr std::int32_t WrongThread = HALMORET_E_WRONG_THREAD;      ///< called from a thread other than the application's
}  // namespace errc

/// The standard text for an error number ("Type mismatch" for 13).
HALMORET_AUTOMATION_EXPORT std::string_view standardDescription(std::int32_t number);

/// An automation error: what a failed call hands back in its Result, and
/// what code inside the runtime throws. what() is the description.
class HALMORET_AUTOMATION_EXPORT Error : public std::runtime_error {
 public:
  /// Error `number` (one of errc, or a host's own); an empty description
  /// takes the standard text for the number.
  explicit Error(std::int32_t number, std::string description = {});

  /// The error number, as errc names them.
  std::int32_t number() const noexcept { return number_; }
  /// What went wrong, in plain English, naming what it concerns.
  const std::string& description() const noexcept { return description_; }

 private:
  std::int32_t number_;
  std::string description_;
};

/// The error as one line of text: "error 13: Type mismatch".
HALMORET_AUTOMATION_EXPORT std::string toString(const Error& error);

}  // namespace halmoret::automation
