#include <halmoret/forms/switch_input.h>
#include <halmoret/forms/switch_input_c.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

#include <halmoret/automation/error.h>
#include "automation/halmoret_c_p.h"
#include "forms/controls_p.h"
#include "forms/form_p.h"

namespace halmoret::forms {

using automation::Error;
namespace errc = automation::errc;

namespace {

// The button that has the focus inside `window`, or will have it when the
// window is activated: the window system's focus is not needed.
ButtonImpl& focusedButton(WindowHandle window, const std::string& function) {
  Form* form = formFromHandle(window);
  if (!form) throw Error(errc::ObjectNotSet, "no window of this process has the handle " + std::to_string(window));
  const Form::Impl& impl = FormAccess::impl(*form);
  impl.requireAlive();
  if (!form->visible()) throw Error(errc::InvalidCall, function + ": the window " + form->name() + " is hidden");
  const QWidget* focused = impl.widget->focusWidget();
  for (ButtonImpl* button : impl.buttons)
    if (focused && button->widget() == focused) return *button;
  throw Error(errc::InvalidCall, function + ": no key of " + form->name() + " has the focus");
}

}  // namespace

std::string focusedKeyCaption(WindowHandle window) { return focusedButton(window, "focusedKeyCaption").caption(); }

void pressFocusedKey(WindowHandle window, std::int16_t virtualKey) {
  if (virtualKey != 32 && virtualKey != 13)
    throw Error(errc::InvalidCall, "pressFocusedKey: key " + std::to_string(virtualKey) + " is not Space or Enter");
  QPointer<QWidget> target = focusedButton(window, "pressFocusedKey").widget();
  const int qtKey = virtualKey == 32 ? Qt::Key_Space : Qt::Key_Return;
  const QString text = virtualKey == 32 ? QStringLiteral(" ") : QStringLiteral("\r");
  // A button typed on paints itself down and up again at once, each time
  // flushed to the window system: for a press and release delivered in one
  // call nobody sees either state, so the button is painted once, after.
  const bool painting = target->updatesEnabled();
  if (painting) target->setUpdatesEnabled(false);
  for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
    if (!target) return;  // the press closed the window
    QKeyEvent event(type, qtKey, Qt::NoModifier, text);
    QApplication::sendEvent(target, &event);
  }
  if (target && painting) target->setUpdatesEnabled(true);  // which asks for that painting
}

}  // namespace halmoret::forms

extern "C" int32_t halmoret_forms_press_focused_key(intptr_t window, int16_t virtual_key) {
  return halmoret::automation::c::run([&] { halmoret::forms::pressFocusedKey(window, virtual_key); });
}
