#include "forms/window_manager_p.h"

#include <xcb/xcb.h>

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QRect>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "forms/form_p.h"
#include "forms/keyboard_states_p.h"
#include "forms/x11_focus_p.h"
#include "forms/x11_window_p.h"

namespace halmoret::forms {

namespace {

// Writes the window's description before each map, settles it once the
// window manager says it has the window (it sets WM_STATE on it, and Qt,
// which watches its windows' properties, passes the notice on), and keeps
// its states whenever _NET_WM_STATE changes: a full-screen or maximized
// state refused, the place and size it had before given back, and its own
// states asked for again where the manager dropped them.
class KeyboardPresenter final : public QObject, public QAbstractNativeEventFilter {
 public:
  KeyboardPresenter(QWidget& widget, Form::Impl& form) : QObject(&widget), widget_(widget), form_(form) {
    widget.installEventFilter(this);
    qApp->installNativeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != &widget_ || QGuiApplication::platformName() != "xcb") return false;
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize) keepPlace();
    // Show comes after the native window is made and before it is mapped.
    if (event->type() != QEvent::Show) return false;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 && x11->connection()) describeToX11(widget_, form_, x11->connection(), atoms(x11->connection()));
    return false;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    xcb_connection_t* connection = connectionOf(widget_);
    if (!connection || notify->window != static_cast<xcb_window_t>(widget_.winId())) return false;
    if (notify->atom == atoms(connection).wmState) managerStateChanged(connection, notify->state);
    if (notify->atom == atoms(connection).state && notify->state == XCB_PROPERTY_NEW_VALUE) keepStates(connection);
    return false;
  }

 private:
  const Atoms& atoms(xcb_connection_t* connection) {
    if (!atoms_) atoms_ = Atoms::of(connection);
    return *atoms_;
  }

  void managerStateChanged(xcb_connection_t* connection, std::uint8_t change) {
    if (change == XCB_PROPERTY_DELETE) {
      const std::optional<std::uint32_t> state = takeBackIfLetGo(widget_, form_, connection, atoms(connection));
      form_.iconic = state == IconicState;
      return;
    }
    // Qt does not always take an iconic WM_STATE for minimized.
    xcb_grab_server(connection);
    form_.iconic = managerState(widget_, connection, atoms(connection)) == IconicState;
    addMissingKeyboardStates(widget_, connection, atoms(connection));
    xcb_ungrab_server(connection);
    reasserted_ = false;
    settle(widget_, connection, atoms(connection));
  }

  void keepStates(xcb_connection_t* connection) {
    const HeldStates held = heldStates(widget_, connection, atoms(connection));
    if (refuseFillingTheScreen(widget_, connection, atoms(connection), held)) {
      refusing_ = true;
      return;
    }
    // Icewm, given a full-screen state back, keeps the window at the
    // screen's size: the window asks for its place and size again.
    if (refusing_) {
      refusing_ = false;
      if (place_) askForPlace(widget_, connection, *place_);
    }
    // Once per change the manager makes: a manager that will not hold a
    // state is not asked over and over.
    if (held.missing.empty()) {
      reasserted_ = false;
    } else if (!reasserted_ && managerState(widget_, connection, atoms(connection))) {
      reasserted_ = true;
      reassertKeyboardStates(widget_, connection, atoms(connection), held);
    }
  }

  // Where the window is and how large, while the manager does not fill the
  // screen with it. A fixed-size window at another size is being filled:
  // the notice of the size may come before that of the state.
  void keepPlace() {
    xcb_connection_t* connection = connectionOf(widget_);
    const bool fixed = widget_.minimumSize() == widget_.maximumSize();
    if (!connection || refusing_ || (fixed && widget_.size() != widget_.minimumSize())) return;
    if (const std::optional<QRect> place = placeOnScreen(widget_, connection)) place_ = place;
  }

  QWidget& widget_;
  Form::Impl& form_;
  std::optional<Atoms> atoms_;
  std::optional<QRect> place_;  // on the screen, in the X server's pixels
  bool refusing_ = false;    // a fill state was refused, the manager has not yet taken it off
  bool reasserted_ = false;  // the keyboard's states were asked for again since the last change
};

}  // namespace

bool holdsFocus(const QWidget& widget) {
  xcb_connection_t* connection = connectionOf(widget);
  if (!connection) {
    const QWindow* window = widget.windowHandle();
    return window && window->isActive();
  }
  return x11HoldsFocus(widget, connection);
}

void askForFocusForTheUser(const QWidget& widget) {
  xcb_connection_t* connection = connectionOf(widget);
  if (!connection) return;
  constexpr std::string_view Name = "_NET_ACTIVE_WINDOW";
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(Name.size()), Name.data()), nullptr);
  if (!reply) return;
  askManager(connection, static_cast<xcb_window_t>(widget.winId()), reply->atom,
             {FromAPager, XCB_CURRENT_TIME, XCB_NONE});
  std::free(reply);
  xcb_flush(connection);
}

void mapAgain(const QWidget& widget) {
  // ICCCM: a client brings an iconic window back to the normal state by
  // mapping it.
  if (xcb_connection_t* connection = connectionOf(widget)) {
    xcb_map_window(connection, static_cast<xcb_window_t>(widget.winId()));
    xcb_flush(connection);
  }
}

void presentAsKeyboard(Form::Impl& form) {
  QWidget& widget = *form.widget;
  widget.setWindowFlags(widget.windowFlags() | Qt::WindowStaysOnTopHint);
  widget.setWindowRole(QString::fromStdString(form.keyboardResource));
  new KeyboardPresenter(widget, form);
}

}  // namespace halmoret::forms
