/*
 * Gives runtime errors their text. An Error carries a number and a description; when the caller
 * supplies no description, the standard one for the number is used, and toString() joins the two
 * for display.
 */
#include <halmoret/automation/error.h>

namespace halmoret::automation {

std::string_view standardDescription(std::int32_t number) {
  switch (number) {
    case errc::InvalidCall: return "Invalid procedure call or argument";
    case errc::Overflow: return "Overflow";
    case errc::OutOfMemory: return "Out of memory";
    case errc::TypeMismatch: return "Type mismatch";
    case errc::OutOfStack: return "Out of stack space";
    case errc::Internal: return "Internal error";
    case errc::FileNotFound: return "File not found";
    case errc::PermissionDenied: return "Permission denied";
    case errc::PathFileAccess: return "Path/File access error";
    case errc::ObjectNotSet: return "Object variable not set";
    case errc::BadFileFormat: return "Bad file format";
    case errc::ObjectRequired: return "Object required";
    case errc::CannotCreate: return "Can't create object";
    case errc::NoInterface: return "Class doesn't support the expected interface";
    case errc::NoMember: return "Object doesn't support this property or method";
    case errc::Failed: return "Automation error";
    case errc::WrongArguments: return "Wrong number of arguments or invalid property assignment";
    case errc::WrongThread: return "Called from a thread other than the application's";
    // Numbers without a standard text, such as an application's own, share this one.
    default: return "Application-defined or object-defined error";
  }
}

// The base class is built first, so what() already holds the chosen text when description_ copies
// it, and the two agree.
Error::Error(std::int32_t number, std::string description)
    : std::runtime_error(description.empty() ? std::string(standardDescription(number)) : description),
      number_(number),
      description_(what()) {}

// For errc::WrongThread with no description: "error 1000: Called from a thread other than the
// application's".
std::string toString(const Error& error) {
  return "error " + std::to_string(error.number()) + ": " + error.description();
}

}  // namespace halmoret::automation
