#include "core/controls.h"

namespace halmoret::core {

namespace {

template <class Kind>
Kind* first(Window& window, std::string_view name) {
  for (Control* control : window.controls()) {
    auto* match = dynamic_cast<Kind*>(control);
    if (match && match->name() == name) return match;
  }
  return nullptr;
}

}  // namespace

Frame* firstFrame(Window& window, std::string_view name) { return first<Frame>(window, name); }

Button* firstButton(Window& window, std::string_view name) { return first<Button>(window, name); }

}  // namespace halmoret::core
