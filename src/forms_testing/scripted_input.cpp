#include "forms_testing/scripted_input.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QScreen>

#include <halmoret/automation/error.h>
#include "forms/form_p.h"
#include "forms/qt_access_p.h"
#include "forms/virtual_keys_p.h"

namespace halmoret::forms {

using automation::Error;
namespace errc = automation::errc;

namespace {

// Through the kit's public classes and its exported functions only: this
// library lies outside the kit's, which exports none of its private classes.
CommandButton& buttonFor(Form& form, std::string_view control, std::string_view action) {
  Control* button = form.find(control);
  if (!button || button->kind() != ControlKind::CommandButton)
    throw Error(errc::InvalidCall, std::string(action) + ": " + form.name() + " has no button named " +
                                       std::string(control));
  return static_cast<CommandButton&>(*button);
}

void requireShown(Form& form, CommandButton& button, std::string_view action) {
  const std::string what = std::string(action) + " " + button.name();
  if (!form.visible()) throw Error(errc::InvalidCall, "cannot " + what + ": the window " + form.name() + " is hidden");
  if (!button.visible()) throw Error(errc::InvalidCall, "cannot " + what + ": the button is hidden");
}

// The text a key types with no modifier held, as a keyboard gives it.
QString keyText(int qtKey) {
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return QChar(qtKey - Qt::Key_A + 'a');
  if (qtKey >= Qt::Key_Space && qtKey <= Qt::Key_AsciiTilde) return QChar(qtKey);
  switch (qtKey) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return QStringLiteral("\r");
    case Qt::Key_Tab: return QStringLiteral("\t");
    case Qt::Key_Backspace: return QStringLiteral("\b");
    case Qt::Key_Escape: return QStringLiteral("\x1b");
    default: return {};
  }
}

// Sent, not posted, so the widget has handled it on return. A key press sent
// this way is first offered to the window's shortcuts by QApplication, as a
// key from the window system is.
void sendKey(QWidget* target, QEvent::Type type, int qtKey, Qt::KeyboardModifiers modifiers) {
  QKeyEvent event(type, qtKey, modifiers, keyText(qtKey));
  QApplication::sendEvent(target, &event);
}

enum class KeyAction { Press, Down, Up };

void key(Form& form, std::string_view control, std::int16_t keyCode, KeyAction action) {
  CommandButton& button = buttonFor(form, control, "key");
  const QtKey k = qtKeyFromVirtualKey(keyCode);
  if (k.qtKey == 0) throw Error(errc::InvalidCall, "key code " + std::to_string(keyCode) + " has no key");
  button.setFocus();
  QPointer<QWidget> target = widgetOf(form, control);
  const Qt::KeyboardModifiers modifiers = k.keypad ? Qt::KeypadModifier : Qt::NoModifier;
  if (action != KeyAction::Up) sendKey(target, QEvent::KeyPress, k.qtKey, modifiers);
  // The press may have closed the window.
  if (action != KeyAction::Down && target) sendKey(target, QEvent::KeyRelease, k.qtKey, modifiers);
}

}  // namespace

void click(Form& form, std::string_view control) {
  CommandButton& button = buttonFor(form, control, "click");
  requireShown(form, button, "click");
  QPointer<QWidget> target = widgetOf(form, control);
  // A press from the window system first gives the focus to a widget that
  // takes it by clicking; a sent one does not, so it is given here.
  if (target->isEnabled() && (target->focusPolicy() & Qt::ClickFocus) == Qt::ClickFocus)
    target->setFocus(Qt::MouseFocusReason);
  const QPoint centre = target->rect().center();
  for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
    if (!target) return;
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, centre, target->mapToGlobal(centre), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
  }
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
  FormAccess::impl(form).requireAlive();
  const QWidget* window = widgetOf(form);
  if (!window->isVisible()) return {};
  // Inside the window, whatever window of the desktop is active: where a
  // scan step put it, and where the host's selection goes.
  const QWidget* focused = window->focusWidget();
  for (const Control* control : form.controls())
    if (focused && control->kind() == ControlKind::CommandButton && widgetOf(form, control->name()) == focused)
      return control->name();
  return form.name();
}

bool isToolWindow(const Form& form) {
  const Form::Impl& impl = FormAccess::impl(form);
  impl.requireAlive();
  return impl.toolWindow();
}

void saveScreenshot(const Form& form, const std::string& path) {
  FormAccess::impl(form).requireAlive();
  QWidget* window = widgetOf(form);
  if (!window->isVisible())
    throw Error(errc::InvalidCall, "cannot take a screenshot of " + form.name() + ": the window is hidden");
  QPixmap picture;
  if (QScreen* screen = window->screen()) picture = screen->grabWindow(window->winId());
  if (picture.isNull()) picture = window->grab();
  if (!picture.save(QString::fromStdString(path), "PNG"))
    throw Error(errc::PathFileAccess, "cannot save the screenshot of " + form.name() + " to " + path);
}

}  // namespace halmoret::forms
