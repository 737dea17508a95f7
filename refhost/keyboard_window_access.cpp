/*
 * Finds the form behind an automation object, then drives it by control name and reads it back as
 * text. The constructor resolves the object's window handle to a form once, and the input methods,
 * the screenshot and the state dump work on that same form. The form is neither owned nor looked
 * up again, so it has to outlive the KeyboardWindow.
 */
#include "refhost/keyboard_window_access.h"

#include <cstdio>

#include <halmoret/automation/window_owner.h>
#include "forms/form.h"
#include "forms_testing/scripted_input.h"
#include "forms/window_style.h"

namespace halmoret::refhost {

using automation::Error;
namespace errc = automation::errc;

namespace {

// The interface is checked before the call, so an object without a window gets an error naming
// what it lacks. A handle that matches no form throws too, so the reference returned is to a form
// that was found.
forms::Form& formOf(automation::Object& owner) {
  const automation::InterfaceInfo& windowOwner = automation::windowOwnerInterface();
  if (!owner.supports(windowOwner.iid))
    throw Error(errc::NoInterface, "the object has no keyboard window (it does not implement " + windowOwner.name + ")");
  const std::int32_t handle = owner.invoke(windowOwner.name, "hWnd", {}).value().toI4();
  forms::Form* form = forms::formFromHandle(handle);
  if (!form) throw Error(errc::ObjectNotSet, "no window of this process has the handle " + std::to_string(handle));
  return *form;
}

const char* yesNo(bool b) { return b ? "true" : "false"; }

std::string colour(forms::Colour c) {
  // Eleven characters hold "0x", eight hex digits and the terminator: 0xC0C0FF prints as
  // 0x00C0C0FF.
  char text[11];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(c));
  return text;
}

std::string geometry(const forms::Rect& r) {
  return "left=" + std::to_string(r.left) + " top=" + std::to_string(r.top) + " width=" + std::to_string(r.width) +
         " height=" + std::to_string(r.height);
}

std::string controlLine(const forms::Control& control) {
  const std::string& name = control.name();
  // The kind alone decides the static_cast, with no check at run time, so it must match the
  // control's real class. A kind with no case here gives just the name.
  switch (control.kind()) {
    case forms::ControlKind::Frame: {
      const auto& frame = static_cast<const forms::Frame&>(control);
      return name + " frame visible=" + yesNo(frame.visible()) + " back=" + colour(frame.backColor()) + " " +
             geometry(frame.geometry());
    }
    case forms::ControlKind::CommandButton: {
      const auto& button = static_cast<const forms::CommandButton&>(control);
      return name + " button visible=" + yesNo(button.visible()) + " " + geometry(button.geometry());
    }
    case forms::ControlKind::Timer: {
      const auto& timer = static_cast<const forms::Timer&>(control);
      return name + " timer enabled=" + yesNo(timer.enabled()) + " interval=" + std::to_string(timer.interval());
    }
  }
  return name;
}

}  // namespace

KeyboardWindow::KeyboardWindow(automation::Object& owner) : form_(&formOf(owner)) {}

void KeyboardWindow::click(std::string_view control) { forms::click(*form_, control); }
void KeyboardWindow::pressKey(std::string_view control, std::int16_t keyCode) {
  forms::pressKey(*form_, control, keyCode);
}
void KeyboardWindow::keyDown(std::string_view control, std::int16_t keyCode) {
  forms::keyDown(*form_, control, keyCode);
}
void KeyboardWindow::keyUp(std::string_view control, std::int16_t keyCode) { forms::keyUp(*form_, control, keyCode); }

std::vector<std::string> KeyboardWindow::state() const {
  const forms::Form& form = *form_;
  std::string focus = forms::focusOwner(form);
  // No focus owner reads as "none"; the form's own name is replaced by "window", so the line does
  // not depend on what the form is called.
  if (focus.empty()) focus = "none";
  else if (focus == form.name()) focus = "window";
  std::vector<std::string> lines{"window visible=" + std::string(yesNo(form.visible())) + " " +
                                 geometry({form.left(), form.top(), form.width(), form.height()}) +
                                 " border=" + std::to_string(form.borderStyle()) +
                                 " toolwindow=" + yesNo(forms::isToolWindow(form)) + " focus=" + focus};
  for (const forms::Control* control : form.controls()) lines.push_back(controlLine(*control));
  return lines;
}

void KeyboardWindow::saveScreenshot(const std::string& path) const { forms::saveScreenshot(*form_, path); }

}  // namespace halmoret::refhost
