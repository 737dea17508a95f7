/*
 * Drives a form by name: clicks and keys go to a button's widget as simulated Qt events, and the
 * rest reports on the window or saves its picture. The click and key functions find their button
 * through buttonFor, which throws for an unknown name or a control of another kind. The functions
 * that read the window itself call requireAlive before they touch it.
 */
#include "forms/scripted_input.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include "automation/error.h"
#include "forms/controls_p.h"
#include "forms/form_p.h"
#include "forms/virtual_keys_p.h"

namespace halmoret::forms {

using automation::Error;
namespace errc = automation::errc;

namespace {

ButtonImpl& buttonFor(Form& form, std::string_view control, std::string_view action) {
  auto* button = dynamic_cast<ButtonImpl*>(form.find(control));
  if (!button)
    throw Error(errc::InvalidCall, std::string(action) + ": " + form.name() + " has no button named " +
                                       std::string(control));
  return *button;
}

// Tests the window before the button, so that a hidden window is the reason given even when the
// button is hidden too.
void requireShown(Form& form, ButtonImpl& button, std::string_view action) {
  const std::string what = std::string(action) + " " + button.name();
  if (!form.visible()) throw Error(errc::InvalidCall, "cannot " + what + ": the window " + form.name() + " is hidden");
  if (!button.visible()) throw Error(errc::InvalidCall, "cannot " + what + ": the button is hidden");
}

enum class KeyAction { Press, Down, Up };

// Visibility is not checked here, unlike for a click. Code 13 is sent as Return without a
// modifier, code 97 as the digit 1 with the keypad modifier.
void key(Form& form, std::string_view control, std::int16_t keyCode, KeyAction action) {
  ButtonImpl& button = buttonFor(form, control, "key");
  const QtKey k = qtKeyFromVirtualKey(keyCode);
  // Checked before the focus moves, so a refused key code leaves the focus where it was.
  if (k.qtKey == 0) throw Error(errc::InvalidCall, "key code " + std::to_string(keyCode) + " has no key");
  button.setFocus();
  QWidget* target = button.widget();
  const Qt::KeyboardModifiers modifiers = k.keypad ? Qt::KeypadModifier : Qt::NoModifier;
  const auto qtKey = static_cast<Qt::Key>(k.qtKey);
  switch (action) {
    case KeyAction::Press: QTest::keyClick(target, qtKey, modifiers); break;
    case KeyAction::Down: QTest::keyPress(target, qtKey, modifiers); break;
    case KeyAction::Up: QTest::keyRelease(target, qtKey, modifiers); break;
  }
}

}  // namespace

void click(Form& form, std::string_view control) {
  ButtonImpl& button = buttonFor(form, control, "click");
  requireShown(form, button, "click");
  QTest::mouseClick(button.widget(), Qt::LeftButton);
}

void pressKey(Form& form, std::string_view control, std::int16_t keyCode) {
  key(form, control, keyCode, KeyAction::Press);
}

void keyDown(Form& form, std::string_view control, std::int16_t keyCode) {
  key(form, control, keyCode, KeyAction::Down);
}

void keyUp(Form& form, std::string_view control, std::int16_t keyCode) {
  key(form, control, keyCode, KeyAction::Up);
}

std::string focusOwner(const Form& form) {
  const Form::Impl& impl = FormAccess::impl(form);
  impl.requireAlive();
  const QWidget* window = impl.widget;
  // Empty means the window is hidden or not the active one; the form's own name means it is active
  // but none of its buttons has the focus.
  if (!window->isVisible() || QApplication::activeWindow() != window) return {};
  const QWidget* focused = QApplication::focusWidget();
  for (const ButtonImpl* button : impl.buttons)
    if (focused && button->widget() == focused) return button->name();
  return form.name();
}

bool isToolWindow(const Form& form) {
  const Form::Impl& impl = FormAccess::impl(form);
  impl.requireAlive();
  return impl.toolWindow();
}

void saveScreenshot(const Form& form, const std::string& path) {
  const Form::Impl& impl = FormAccess::impl(form);
  impl.requireAlive();
  QWidget* window = impl.widget;
  if (!window->isVisible())
    throw Error(errc::InvalidCall, "cannot take a screenshot of " + form.name() + ": the window is hidden");
  QPixmap picture;
  if (QScreen* screen = window->screen()) picture = screen->grabWindow(window->winId());
  // A null picture means there was no screen or the platform gave no capture; the widget is then
  // rendered by Qt itself, without what the screen shows around or over it.
  if (picture.isNull()) picture = window->grab();
  if (!picture.save(QString::fromStdString(path), "PNG"))
    throw Error(errc::PathFileAccess, "cannot save the screenshot of " + form.name() + " to " + path);
}

}  // namespace halmoret::forms
