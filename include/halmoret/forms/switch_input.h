#pragma once
/// @file
/// The user's switch delivered to a keyboard window without the window
/// system's focus: for a host that reads its switch elsewhere (an input
/// device, a session where a window may not take the focus, input of its
/// own) and has chosen the highlighted key with its scanner.

#include <cstdint>
#include <string>

#include <halmoret/forms/forms_export.h>

namespace halmoret::forms {

/// Presses and releases Space (`virtualKey` 32) or Enter (13) on the button
/// that holds the focus inside `window` (the keyboard's hWnd, as its
/// WindowOwner gives it): the one the last scan step of the
/// keyboard focused, whether or not the window is the active one. The
/// effects are those of the key typed on that button with the focus: its
/// key events, its click (a `Scannable`'s `VKPressed`, key One's sentence,
/// the Next key's `VKGoNext`). Throws automation::Error 91 when no window of
/// this process has the handle, 5 when it is hidden, no button of it holds
/// its focus, or `virtualKey` is neither. Call on the user-interface thread.
HALMORET_FORMS_EXPORT void pressFocusedKey(std::intptr_t window, std::int16_t virtualKey);

/// The caption of that same button, for a host that speaks each highlighted
/// key. Errors as pressFocusedKey's.
HALMORET_FORMS_EXPORT std::string focusedKeyCaption(std::intptr_t window);

}  // namespace halmoret::forms
