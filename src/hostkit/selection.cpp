// The selection delivered through the keyboard's window: the window kit
// presses the button that holds the focus inside it, which is the key the
// last scan step highlighted.
#include <halmoret/hostkit/selection.h>
#include <halmoret/hostkit/selection_c.h>

#include <cstring>

#include "automation/halmoret_c_p.h"
#include <halmoret/automation/error.h>
#include <halmoret/automation/window_owner.h>
#include <halmoret/forms/switch_input.h>
#include <halmoret/forms/switch_input_c.h>

namespace halmoret::hostkit {

namespace {

constexpr std::int16_t Space = 32;

std::intptr_t windowOf(automation::Object& keyboard) {
  return keyboard.invoke(automation::windowOwnerInterface().name, "hWnd", {}).value().toI4();
}

}  // namespace

void pressHighlightedKey(automation::Object& keyboard) {
  // The press may release the host's last reference to the keyboard.
  const automation::ObjectPtr keep = keyboard.weak_from_this().lock();
  forms::pressFocusedKey(windowOf(keyboard), Space);
}

std::string highlightedKeyCaption(automation::Object& keyboard) {
  return forms::focusedKeyCaption(windowOf(keyboard));
}

}  // namespace halmoret::hostkit

namespace {

// The C face asks for the window as any C host would, through the runtime's
// C interface, whose objects are its own.
std::intptr_t windowOfC(halmoret_object* keyboard, const char* function) {
  halmoret::automation::c::requireArgument(keyboard, function, "keyboard");
  halmoret_variant handle{};
  const std::string face = halmoret::automation::windowOwnerInterface().name;
  if (const std::int32_t failed = halmoret_invoke(keyboard, face.c_str(), "hWnd", nullptr, 0, &handle))
    throw halmoret::automation::Error(failed, halmoret_error_text());
  const std::intptr_t window = handle.type == HALMORET_I4 ? handle.value.i4 : 0;
  halmoret_variant_clear(&handle);
  return window;
}

}  // namespace

extern "C" int32_t halmoret_press_highlighted_key(halmoret_object* keyboard) {
  return halmoret::automation::c::run([&] {
    const std::intptr_t window = windowOfC(keyboard, "halmoret_press_highlighted_key");
    // The press may release the host's last reference to the keyboard.
    halmoret_object* keep = halmoret_add_ref(keyboard);
    const std::int32_t pressed = halmoret_forms_press_focused_key(window, 32);
    const std::string text = pressed ? halmoret_error_text() : "";
    halmoret_release(keep);
    if (pressed) throw halmoret::automation::Error(pressed, text);
  });
}

extern "C" int32_t halmoret_highlighted_key_caption(halmoret_object* keyboard, char* caption, size_t size,
                                                   size_t* length) {
  return halmoret::automation::c::run([&] {
    const char* function = "halmoret_highlighted_key_caption";
    if (size > 0) halmoret::automation::c::requireArgument(caption, function, "caption");
    const std::string text = halmoret::forms::focusedKeyCaption(windowOfC(keyboard, function));
    if (length) *length = text.size();
    if (text.size() >= size)
      throw halmoret::automation::Error(halmoret::automation::errc::InvalidCall,
                                        std::string(function) + ": the caption needs " +
                                            std::to_string(text.size() + 1) + " bytes, the buffer has " +
                                            std::to_string(size));
    std::memcpy(caption, text.c_str(), text.size() + 1);
  });
}
