// A form's activation: the focus inside it, the desktop's focus where it
// may take it, and the window states that would keep it from the user.

#include <QApplication>

#include "forms/desktop_focus_p.h"
#include "forms/form_p.h"
#include "forms/window_manager_p.h"

namespace halmoret::forms {

void Form::Impl::activate() {
  if (!mayTakeDesktopFocus(*widget)) {
    // Another application has the desktop: the focus moves inside the
    // window only, where the host's selection finds it.
    focusInside();
    restoreIfMinimized();
    return;
  }
  const QWidget* current = widget->focusWidget();
  if (QApplication::activeWindow() == widget && current && current->isVisible() && holdsFocus(*widget)) return;
  takeDesktopFocus();
}

void Form::Impl::focusInside() {
  // A control of the form that has the focus keeps it; else the form itself
  // takes it (Qt would pick the first control in creation order).
  const QWidget* current = widget->focusWidget();
  if (!current || !current->isVisible()) widget->setFocus(Qt::ActiveWindowFocusReason);
}

void Form::Impl::takeDesktopFocus() {
  restoreIfMinimized();
  widget->raise();
  focusInside();
  widget->activateWindow();
  askForFocusForTheUser(*widget);
  // At once, as the caller expects the focus to be there when the call
  // returns; the window system's activation follows later.
  QApplication::setActiveWindow(widget);
}

void Form::Impl::restoreIfMinimized() {
  // The keyboard offers no minimize, but a window manager may minimize it
  // all the same; with no task-bar entry the user has no way back but this.
  if (widget->isMinimized()) widget->setWindowState(widget->windowState() & ~Qt::WindowMinimized);
  if (iconic) mapAgain(*widget);
}

bool Form::Impl::toolWindow() const { return widget->windowType() == Qt::Tool; }

void Form::Impl::setToolWindow(bool on) {
  if (toolWindow() == on) return;
  const bool shown = widget->isVisible();
  const bool active = QApplication::activeWindow() == widget;
  const QRect geometry = widget->geometry();
  widget->setWindowFlags((widget->windowFlags() & ~Qt::WindowType_Mask) | (on ? Qt::Tool : Qt::Window));
  widget->setGeometry(geometry);
  // Changing the flags hides a window and takes its activation; the style
  // change alone must not, or the user's highlighted key loses the focus.
  if (shown) widget->show();
  // Qt still takes the window for the active one until the window system's
  // notice of the change arrives.
  if (active) takeDesktopFocus();
}

void Form::setFocus() {
  impl_->requireAlive();
  if (!impl_->widget->isVisible()) throw hiddenFocus("the window " + impl_->name, "it is hidden");
  impl_->activate();
}

}  // namespace halmoret::forms
