/*
 * Looks up controls by kind and name through one shared template, and builds the closed-window
 * error.
 */
#include "core/controls.h"

namespace halmoret::core {

namespace {

// `as` is the kind test, so a control of another kind bearing the same name is passed over.
template <class Kind>
Kind* first(Window& window, std::string_view name, Kind* (Control::*as)()) {
  for (Control* control : window.controls()) {
    Kind* match = (control->*as)();
    if (match && match->name() == name) return match;
  }
  return nullptr;
}

}  // namespace

automation::Error windowClosed() {
  return automation::Error(automation::errc::ObjectNotSet, "the keyboard window is closed");
}

Frame* firstFrame(Window& window, std::string_view name) { return first(window, name, &Control::asFrame); }

Button* firstButton(Window& window, std::string_view name) { return first(window, name, &Control::asButton); }

}  // namespace halmoret::core
