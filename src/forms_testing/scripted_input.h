#pragma once
// Input and state of a form as a user would produce and see it, for programs
// that drive a form by script (the reference host, tests). Input arrives as
// real Qt events, so the widgets behave as for a user. Input on a hidden
// control or form fails with errc::InvalidCall, as a user could not give it;
// names that are not controls of the form fail with errc::InvalidCall too.

#include <cstdint>
#include <string>
#include <string_view>

#include "forms/form.h"

namespace halmoret::forms {

// A left-button click in the middle of the control.
void click(Form& form, std::string_view control);
// The control is given the focus first, then gets the key (a virtual-key
// code): down and up, down only, or up only.
void pressKey(Form& form, std::string_view control, std::int16_t keyCode);
void keyDown(Form& form, std::string_view control, std::int16_t keyCode);
void keyUp(Form& form, std::string_view control, std::int16_t keyCode);

// The name of the control with the focus inside the form, whether or not the
// form is the active window; the form's own name when no control has it, or
// "" while the form is hidden.
std::string focusOwner(const Form& form);

bool isToolWindow(const Form& form);

// A picture of the form's client area as it is on the screen, as PNG. Fails
// with errc::InvalidCall while the form is hidden and with
// errc::PathFileAccess when the file cannot be written.
void saveScreenshot(const Form& form, const std::string& path);

}  // namespace halmoret::forms
