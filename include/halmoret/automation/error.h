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

namespace halmoret::automation {

/// The error numbers the runtime, the host kit and the keyboards use, with
/// their standard descriptions.
namespace errc {
inline constexpr std::int32_t InvalidCall = 5;     ///< "Invalid procedure call or argument": a NULL, a relative path
inline constexpr std::int32_t Overflow = 6;        ///< "Overflow"
inline constexpr std::int32_t OutOfMemory = 7;     ///< "Out of memory"
inline constexpr std::int32_t TypeMismatch = 13;   ///< "Type mismatch"
inline constexpr std::int32_t Internal = 51;       ///< "Internal error"
inline constexpr std::int32_t FileNotFound = 53;   ///< "File not found"
inline constexpr std::int32_t PermissionDenied = 70;  ///< "Permission denied": not allowed, or not trusted
inline constexpr std::int32_t PathFileAccess = 75;    ///< "Path/File access error": a file could not be read or written
inline constexpr std::int32_t ObjectNotSet = 91;   ///< "Object variable not set"
inline constexpr std::int32_t ObjectRequired = 424;  ///< "Object required"
inline constexpr std::int32_t CannotCreate = 429;  ///< no class under a ProgID, creation failed, a module of another ABI
inline constexpr std::int32_t NoInterface = 430;   ///< object does not implement the interface asked for
inline constexpr std::int32_t NoMember = 438;      ///< "Object doesn't support this property or method"
inline constexpr std::int32_t WrongArguments = 450;  ///< "Wrong number of arguments or invalid property assignment"
inline constexpr std::int32_t BadFileFormat = 321; ///< a file that is not a registry or not a module
inline constexpr std::int32_t Failed = 440;        ///< a host method reported failure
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
