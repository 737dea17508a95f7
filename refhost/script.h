#pragma once
// Host scripts: one command a line, `#` starts a comment. parseScript checks
// a whole script before any of it runs, so a mistake on the last line leaves
// no keyboard half-driven.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <halmoret/automation/variant.h>
#include "refhost/host_error.h"

namespace halmoret::refhost {

// An argument of `call`: a value, or the keyboard's identity (`id`), passed
// by value or (`&`) by reference.
struct ScriptArg {
  bool identity = false;
  automation::Variant value;  // when not the identity
  bool byRef = false;
};

struct CreateCommand {
  std::string object;
  std::string progId;
};
struct ReleaseCommand {
  std::string object;
};
struct CallCommand {
  std::string object;
  std::string interfaceName;  // empty: default interface first, then the implemented ones
  std::string member;
  std::vector<ScriptArg> args;
};
enum class InputKind { Click, Key, KeyDown, KeyUp };
struct InputCommand {
  InputKind kind;
  std::string object;
  std::string control;
  std::int16_t keyCode = 0;  // a virtual-key code; unused for a click
};
struct WaitCommand {
  int milliseconds;
};
struct StateCommand {
  std::string object;
};
struct FailCommand {
  std::string progId;
  std::string method;
};
struct MissingCommand {
  std::string progId;
};
struct RestoreCommand {};

using CommandBody = std::variant<CreateCommand, ReleaseCommand, CallCommand, InputCommand, WaitCommand,
                                 StateCommand, FailCommand, MissingCommand, RestoreCommand>;

struct Command {
  int line;  // from 1
  CommandBody body;
};

// A malformed line: "NAME:LINE: what is wrong".
class ScriptError : public HostError {
 public:
  ScriptError(std::string source, int line, const std::string& message);
  int line() const noexcept { return line_; }

 private:
  int line_;
};

// The commands of `text`, in order; `source` names it in errors. Throws
// ScriptError for the first malformed line.
std::vector<Command> parseScript(std::string_view text, std::string_view source);

// The virtual-key code of a key name: a letter, a digit, Space, Enter, Left,
// Right, Up, Down, or a code of two or more digits ("09" for Tab); 0 when the
// name is none of these.
std::int16_t keyCodeFromName(std::string_view name);

}  // namespace halmoret::refhost
