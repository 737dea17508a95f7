#pragma once
// Inside the kit: whether a form may take the desktop's input focus now
// (see forms/desktop_focus.h). No host includes this.

class QWidget;

namespace halmoret::forms {

// True while the process holds the desktop's focus or nobody does, while
// the host allows the focus to be taken from other applications, and on
// window systems where the compositor alone decides (Wayland) or there are
// no other applications (offscreen).
bool mayTakeDesktopFocus(const QWidget& widget);

}  // namespace halmoret::forms
