#pragma once
// Automation errors: a number and a description in plain English.
// Code inside the runtime and the components throws Error; the dispatch
// boundary (Object::invoke, CreateObject, EventSource::raise) catches it and
// hands it to the caller as a Result.

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include <halmoret/automation/error_numbers_c.h>

namespace halmoret::automation {

namespace errc {
/// The error numbers, from <halmoret/automation/error_numbers_c.h> (their one home, shared with C).
inline constexpr std::int32_t InvalidCall = HALMORET_E_INVALID_ARGUMENT;  ///< a NULL, a relative path
inline constexpr std::int32_t Overflow = HALMORET_E_OVERFLOW;
inline constexpr std::int32_t OutOfMemory = HALMORET_E_OUT_OF_MEMORY;
inline constexpr std::int32_t TypeMismatch = HALMORET_E_TYPE_MISMATCH;
inline constexpr std::int32_t OutOfStack = HALMORET_E_OUT_OF_STACK;  ///< calls nested too deep
inline constexpr std::int32_t Internal = HALMORET_E_INTERNAL;
inline constexpr std::int32_t FileNotFound = HALMORET_E_FILE_NOT_FOUND;
inline constexpr std::int32_t PermissionDenied = HALMORET_E_PERMISSION_DENIED;  ///< not allowed, or not trusted
inline constexpr std::int32_t PathFileAccess = HALMORET_E_PATH_FILE_ACCESS;  ///< a file could not be read or written
inline constexpr std::int32_t ObjectNotSet = HALMORET_E_OBJECT_NOT_SET;
inline constexpr std::int32_t ObjectRequired = HALMORET_E_OBJECT_REQUIRED;
inline constexpr std::int32_t CannotCreate = HALMORET_E_CANNOT_CREATE;  ///< no class, creation failed, another ABI
inline constexpr std::int32_t NoInterface = HALMORET_E_NO_INTERFACE;  ///< the interface asked for is not implemented
inline constexpr std::int32_t NoMember = HALMORET_E_NO_MEMBER;
inline constexpr std::int32_t WrongArguments = HALMORET_E_WRONG_ARGUMENTS;
inline constexpr std::int32_t BadFileFormat = HALMORET_E_BAD_FILE_FORMAT;  ///< not a registry or not a module
inline constexpr std::int32_t Failed = HALMORET_E_FAILED;  ///< a host method reported failure
inline constexpr std::int32_t WrongThread = HALMORET_E_WRONG_THREAD;  ///< not the application's thread
}  // namespace errc

// The standard text for an error number ("Type mismatch" for 13).
std::string_view standardDescription(std::int32_t number);

class Error : public std::runtime_error {
 public:
  // An empty description takes the standard text for the number.
  explicit Error(std::int32_t number, std::string description = {});

  std::int32_t number() const noexcept { return number_; }
  const std::string& description() const noexcept { return description_; }

 private:
  std::int32_t number_;
  std::string description_;
};

// "error 13: Type mismatch"
std::string toString(const Error& error);

}  // namespace halmoret::automation
