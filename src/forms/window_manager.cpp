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
#include <iterator>
#include <optional>
#include <string>

#include "forms/form_p.h"

namespace halmoret::forms {

namespace {

// The atoms the keyboard's window is described with. They are interned
// together, in one round trip to the X server, since the first are needed
// between the window's creation and its map.
struct Atoms {
  xcb_atom_t wmState, state, skipTaskbar, skipPager, above, windowType, toolbar;

  static Atoms of(xcb_connection_t* connection) {
    constexpr const char* Names[] = {"WM_STATE",
                                     "_NET_WM_STATE",
                                     "_NET_WM_STATE_SKIP_TASKBAR",
                                     "_NET_WM_STATE_SKIP_PAGER",
                                     "_NET_WM_STATE_ABOVE",
                                     "_NET_WM_WINDOW_TYPE",
                                     "_NET_WM_WINDOW_TYPE_TOOLBAR"};
    xcb_intern_atom_cookie_t cookies[std::size(Names)];
    for (std::size_t i = 0; i < std::size(Names); ++i)
      cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(Names[i])), Names[i]);
    xcb_atom_t found[std::size(Names)];
    for (std::size_t i = 0; i < std::size(Names); ++i) {
      xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
      found[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
      std::free(reply);
    }
    return {found[0], found[1], found[2], found[3], found[4], found[5], found[6]};
  }
};

void setAtoms(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
              std::initializer_list<xcb_atom_t> values) {
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(values.size()), std::data(values));
}

// The window manager reads these when the window is mapped, and forgets
// _NET_WM_STATE when it is withdrawn, so they are written before every map;
// Qt adds its own states (above) to _NET_WM_STATE afterwards. Qt's X11 platform
// names every window of a process alike in WM_CLASS and knows no task-bar
// setting, so these go to the X server directly.
void describeToX11(QWidget& widget, const Form::Impl& form, xcb_connection_t* connection, const Atoms& atoms) {
  const auto window = static_cast<xcb_window_t>(widget.winId());

  // WM_CLASS: instance and class, each ending in a NUL.
  const std::string wmClass = form.keyboardResource + '\0' + form.caption + '\0';
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
  setAtoms(connection, window, atoms.state, {atoms.skipTaskbar, atoms.skipPager});
  // A toolbar: managers offer no minimize or maximize for it. The tool
  // window of the "Resize" style stays the utility window Qt makes it.
  if (widget.windowType() != Qt::Tool) setAtoms(connection, window, atoms.windowType, {atoms.toolbar});
  xcb_flush(connection);
}

xcb_connection_t* connectionOf(const QWidget& widget) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 && widget.isVisible() ? x11->connection() : nullptr;
}

// Asks the window manager to add one or two states to a window it manages,
// as EWMH has clients do for a mapped window.
void addStates(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms, xcb_atom_t first,
               xcb_atom_t second = XCB_ATOM_NONE) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
  if (!tree) return;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atoms.state;
  message.data.data32[0] = 1;  // add
  message.data.data32[1] = first;
  message.data.data32[2] = second;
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
void settle(QWidget& widget, xcb_connection_t* connection, const Atoms& atoms) {
  const auto window = static_cast<xcb_window_t>(widget.winId());
  addStates(connection, window, atoms, atoms.above, atoms.skipTaskbar);
  addStates(connection, window, atoms, atoms.skipPager);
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
    if (watched != &widget_ || event->type() != QEvent::Show || QGuiApplication::platformName() != "xcb") return false;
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
    if (connection && notify->state == XCB_PROPERTY_NEW_VALUE &&
        notify->window == static_cast<xcb_window_t>(widget_.winId()) && notify->atom == atoms(connection).wmState)
      settle(widget_, connection, atoms(connection));
    return false;
  }

 private:
  const Atoms& atoms(xcb_connection_t* connection) {
    if (!atoms_) atoms_ = Atoms::of(connection);
    return *atoms_;
  }

  QWidget& widget_;
  const Form::Impl& form_;
  std::optional<Atoms> atoms_;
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
