#pragma once
// Inside the kit: what an on-screen keyboard's window tells the window
// manager beyond what Qt says for it. No host includes this.

#include "forms/form.h"

class QWidget;

namespace halmoret::forms {

// Makes the form's window an on-screen keyboard's: above ordinary windows
// (Qt's stays-on-top hint), and, on X11, each time before it is mapped,
// without task-bar or pager entry, of a type the window manager offers no
// minimize or maximize for, and named for the user's window-manager rules.
void presentAsKeyboard(Form::Impl& form);

// Whether the window system has given the window the focus. Qt's active
// window is not enough: Qt also holds what it was told by the kit, and on
// X11 it learns of a focus lost to another window only some time later.
bool holdsFocus(const QWidget& widget);

}  // namespace halmoret::forms
