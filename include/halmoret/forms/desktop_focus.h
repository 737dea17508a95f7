#pragma once
/// @file
/// Who moves the desktop's input focus. A scan step, a directed move and
/// "Visible" give the key's button the focus inside the keyboard window
/// whatever window of the desktop is active: the host delivers the user's
/// selection to it (forms/switch_input.h) without the desktop's focus. The
/// keyboard window takes the desktop's focus as well only while the host's
/// process already holds it (one of its windows is active) or nobody holds
/// it, so that the user's typing in another application is never taken
/// from it. A host that is the user's only application may allow more.

#include <cstdint>

#include <halmoret/forms/forms_export.h>

namespace halmoret::forms {

/// Whether a keyboard window of this process may take the desktop's input
/// focus from another application at each scan step, as a host that is the
/// user's only application may want. Off unless a host turns it on.
HALMORET_FORMS_EXPORT void setFocusFromOtherApplications(bool allowed);

/// Gives `window` (a keyboard's hWnd) the desktop's input focus now,
/// whichever application holds it: the host asks for it explicitly, as at
/// its start. Throws automation::Error 91 when no window of this process
/// has the handle, 5 when it is hidden. Call on the user-interface thread.
HALMORET_FORMS_EXPORT void takeDesktopFocus(std::intptr_t window);

}  // namespace halmoret::forms
