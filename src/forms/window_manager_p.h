#pragma once
// Inside the kit: what an on-screen keyboard's window tells the window
// manager beyond what Qt says for it. No host includes this.

#include "forms/form.h"

class QWidget;

namespace halmoret::forms {

// Makes the form's window an on-screen keyboard's: above ordinary windows
// (Qt's stays-on-top hint), and, on X11, each time before it is mapped,
// without task-bar or pager entry, of a type and with Motif hints the window
// manager offers no minimize, maximize or resizing for, named for the user's
// window-manager rules; a full-screen or maximized state is refused, and
// Form::Impl::iconic follows the manager's WM_STATE.
void presentAsKeyboard(Form::Impl& form);

// Asks the window manager to show a window it holds iconic again (X11).
void mapAgain(const QWidget& widget);

// Asks the window manager (X11) to give the window the focus, as a pager
// asks it for the user. Qt's own request carries the time of the last event
// Qt read: when another window has taken the focus since, a manager that
// keeps windows from stealing the focus refuses it (icewm and openbox did,
// at the scan step after another window came up on a loaded machine).
void askForFocusForTheUser(const QWidget& widget);

// Whether the window system has given the window the focus. Qt's active
// window is not enough: Qt also holds what it was told by the kit, and on
// X11 it learns of a focus lost to another window only some time later.
bool holdsFocus(const QWidget& widget);

}  // namespace halmoret::forms
