#pragma once
// Inside the kit: what an on-screen keyboard's window tells the window
// manager beyond what Qt says for it. No host includes this.

#include "forms/form.h"

namespace halmoret::forms {

// Makes the form's window an on-screen keyboard's: above ordinary windows
// (Qt's stays-on-top hint), and, on X11, each time before it is mapped,
// without task-bar or pager entry, of a type the window manager offers no
// minimize or maximize for, and named for the user's window-manager rules.
void presentAsKeyboard(Form::Impl& form);

}  // namespace halmoret::forms
