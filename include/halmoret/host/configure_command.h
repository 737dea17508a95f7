#pragma once
/// \file
/// The words of Configuration.Configure that a keyboard obeys. What each one
/// does is the keyboard's own; any other word is ignored.
///
/// Threads: a pure function, callable on any thread.

#include <string_view>

namespace halmoret::host {

/// The commands a keyboard obeys.
enum class ConfigureCommand {
  Visible,    ///< "Visible": show the window
  Invisible,  ///< "Invisible": hide it
  Resize,     ///< "Resize": toggle the tool-window style
  Unknown,    ///< any other word, ignored
};

/// The command `Data` names, exactly (case-sensitive); Unknown otherwise.
inline ConfigureCommand configureCommand(std::string_view Data) {
  if (Data == "Visible") return ConfigureCommand::Visible;
  if (Data == "Invisible") return ConfigureCommand::Invisible;
  if (Data == "Resize") return ConfigureCommand::Resize;
  return ConfigureCommand::Unknown;
}

}  // namespace halmoret::host
