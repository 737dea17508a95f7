#pragma once
// The words of Configuration.Configure that a keyboard obeys. What each one
// does is the keyboard's own; any other word is ignored.

#include <string_view>

namespace halmoret::host {

enum class ConfigureCommand { Visible, Invisible, Resize, Unknown };

inline ConfigureCommand configureCommand(std::string_view Data) {
  if (Data == "Visible") return ConfigureCommand::Visible;
  if (Data == "Invisible") return ConfigureCommand::Invisible;
  if (Data == "Resize") return ConfigureCommand::Resize;
  return ConfigureCommand::Unknown;
}

}  // namespace halmoret::host
