#include "forms/window_manager_p.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "forms/form_p.h"

namespace halmoret::forms {

namespace {

xcb_atom_t atom(xcb_connection_t* connection, const char* name) {
  const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookie, nullptr);
  const xcb_atom_t result = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return result;
}

void setAtoms(xcb_connection_t* connection, xcb_window_t window, const char* property,
              std::initializer_list<const char*> names) {
  std::vector<xcb_atom_t> atoms;
  for (const char* name : names) atoms.push_back(atom(connection, name));
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atom(connection, property), XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(atoms.size()), atoms.data());
}

// The window manager reads these when the window is mapped, and forgets
// _NET_WM_STATE when it is withdrawn, so they are written before every map;
// Qt adds its own states (above) to _NET_WM_STATE afterwards. Qt's X11 platform
// names every window of a process alike in WM_CLASS and knows no task-bar
// setting, so these go to the X server directly.
void describeToX11(QWidget& widget, const Form::Impl& form) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return;
  xcb_connection_t* connection = x11->connection();
  const auto window = static_cast<xcb_window_t>(widget.winId());

  // WM_CLASS: instance and class, each ending in a NUL.
  const std::string wmClass = form.keyboardResource + '\0' + form.caption + '\0';
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
  setAtoms(connection, window, "_NET_WM_STATE", {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"});
  // A toolbar: managers offer no minimize or maximize for it. The tool
  // window of the "Resize" style stays the utility window Qt makes it.
  if (widget.windowType() != Qt::Tool) setAtoms(connection, window, "_NET_WM_WINDOW_TYPE", {"_NET_WM_WINDOW_TYPE_TOOLBAR"});
  xcb_flush(connection);
}

xcb_connection_t* connectionOf(const QWidget& widget) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 && widget.isVisible() ? x11->connection() : nullptr;
}

// Asks the window manager to add one or two states to a window it manages,
// as EWMH has clients do for a mapped window.
void addStates(xcb_connection_t* connection, xcb_window_t window, const char* first, const char* second = nullptr) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
  if (!tree) return;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atom(connection, "_NET_WM_STATE");
  message.data.data32[0] = 1;  // add
  message.data.data32[1] = atom(connection, first);
  message.data.data32[2] = second ? atom(connection, second) : xcb_atom_t{XCB_ATOM_NONE};
  message.data.data32[3] = 1;  // from an application
  xcb_send_event(connection, 0, tree->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  std::free(tree);
}

// Once the window manager has the mapped window, the states again: the
// tool-window style hides the window and shows it at once, and a manager
// still withdrawing it from before forgets what was written before the map
// (seen with openbox: the keyboard then went under a window raised later).
void settle(QWidget& widget) {
  xcb_connection_t* connection = connectionOf(widget);
  if (!connection) return;
  const auto window = static_cast<xcb_window_t>(widget.winId());
  addStates(connection, window, "_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR");
  addStates(connection, window, "_NET_WM_STATE_SKIP_PAGER");
  xcb_flush(connection);
}

// Writes the window's description before each map, and settles it once the
// window manager says it has the window: it sets WM_STATE on it, and Qt,
// which watches its windows' properties, passes the notice on.
class KeyboardPresenter final : public QObject, public QAbstractNativeEventFilter {
 public:
  KeyboardPresenter(QWidget& widget, const Form::Impl& form) : QObject(&widget), widget_(widget), form_(form) {
    widget.installEventFilter(this);
    qApp->installNativeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // Show comes after the native window is made and before it is mapped.
    if (watched == &widget_ && event->type() == QEvent::Show && QGuiApplication::platformName() == "xcb")
      describeToX11(widget_, form_);
    return false;
  }

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
    if (type != "xcb_generic_event_t") return false;
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    if ((event->response_type & 0x7f) != XCB_PROPERTY_NOTIFY) return false;
    const auto* notify = static_cast<const xcb_property_notify_event_t*>(message);
    xcb_connection_t* connection = connectionOf(widget_);
    if (connection && notify->state == XCB_PROPERTY_NEW_VALUE &&
        notify->window == static_cast<xcb_window_t>(widget_.winId()) && notify->atom == wmState(connection))
      settle(widget_);
    return false;
  }

 private:
  xcb_atom_t wmState(xcb_connection_t* connection) {
    if (wmState_ == XCB_ATOM_NONE) wmState_ = atom(connection, "WM_STATE");
    return wmState_;
  }

  QWidget& widget_;
  const Form::Impl& form_;
  xcb_atom_t wmState_ = XCB_ATOM_NONE;
};

}  // namespace

bool holdsFocus(const QWidget& widget) {
  xcb_connection_t* connection = connectionOf(widget);
  if (!connection) {
    const QWindow* window = widget.windowHandle();
    return window && window->isActive();
  }
  xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
  const bool held = focus && focus->focus == static_cast<xcb_window_t>(widget.winId());
  std::free(focus);
  return held;
}

void presentAsKeyboard(Form::Impl& form) {
  QWidget& widget = *form.widget;
  widget.setWindowFlags(widget.windowFlags() | Qt::WindowStaysOnTopHint);
  widget.setWindowRole(QString::fromStdString(form.keyboardResource));
  new KeyboardPresenter(widget, form);
}

}  // namespace halmoret::forms
