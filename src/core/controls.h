#pragma once
// Finding the window's controls by kind and exact, case-sensitive name.

#include <string_view>

#include "core/window.h"

namespace halmoret::core {

// The first frame or button, in declaration order, with that name; null when
// there is none.
Frame* firstFrame(Window& window, std::string_view name);
Button* firstButton(Window& window, std::string_view name);

}  // namespace halmoret::core
