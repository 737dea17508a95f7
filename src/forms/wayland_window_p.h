#pragma once
// Inside the kit: how an on-screen keyboard's window shows on a Wayland
// compositor, where Qt draws the title bar itself. No host includes this.

#include "forms/form.h"

namespace halmoret::forms {

// On Wayland: a window without Qt's title bar, whose buttons would minimize
// and maximize it whatever the window's flags say, and which refuses a
// maximized or full-screen state (the compositor's shortcuts give one to any
// window, whatever its fixed size). Elsewhere nothing.
void presentToWayland(Form::Impl& form);

}  // namespace halmoret::forms
