#include "forms/wayland_window_p.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

#include "forms/form_p.h"

namespace halmoret::forms {

namespace {

constexpr Qt::WindowStates FillingTheScreen = Qt::WindowMaximized | Qt::WindowFullScreen;

// Gives up a state that fills the screen as soon as Qt reports it. Asking the
// compositor to take a maximized state back is too late: Qt has acknowledged
// it, and its next frame at the fixed size is a protocol error for which the
// compositor drops the whole connection (weston does), ending the host. So
// the window is made anew instead, before that frame, as the "Resize" style
// makes it. The native window changes with that style too, and is followed.
class ScreenFillingRefusal final : public QObject {
 public:
  explicit ScreenFillingRefusal(Form::Impl& form) : QObject(form.widget), form_(form), widget_(*form.widget) {
    widget_.installEventFilter(this);
  }

 protected:
  // Also called while the widget is destroyed: it is then no longer a form's.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == &widget_ && event->type() == QEvent::Show && widget_.windowHandle())
      connect(widget_.windowHandle(), &QWindow::windowStateChanged, this, &ScreenFillingRefusal::stateChanged,
              Qt::UniqueConnection);
    return false;
  }

 private:
  void stateChanged() {
    QWindow* native = widget_.windowHandle();
    if (!native || !(native->windowStates() & FillingTheScreen) || !widget_.isVisible()) return;
    const bool active = QApplication::activeWindow() == &widget_;
    native->setWindowStates(native->windowStates() & ~FillingTheScreen);
    widget_.hide();
    widget_.show();
    if (active) form_.takeDesktopFocus();
  }

  Form::Impl& form_;
  QWidget& widget_;
};

}  // namespace

void presentToWayland(Form::Impl& form) {
  if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
  // Qt's decoration draws minimize, maximize and close buttons on every
  // window it decorates, whatever the flags ask for; without it the
  // compositor draws no title bar either, and can still move the window.
  // Qt keeps a window with a close button framed.
  const Qt::WindowFlags titleBar = Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  form.widget->setWindowFlags((form.widget->windowFlags() & ~titleBar) | Qt::FramelessWindowHint);
  new ScreenFillingRefusal(form);
}

}  // namespace halmoret::forms
