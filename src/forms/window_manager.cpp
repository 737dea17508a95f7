#include "forms/window_manager_p.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "forms/form_p.h"
#include "forms/x11_focus_p.h"

namespace halmoret::forms {

namespace {

// The atoms the keyboard's window is described with. They are interned
// together, in one round trip to the X server, since the first are needed
// between the window's creation and its map.
struct Atoms {
  xcb_atom_t wmState, state, skipTaskbar, skipPager, above, fullscreen, maximizedVert, maximizedHorz, windowType,
      toolbar, utility, motifHints;

  static Atoms of(xcb_connection_t* connection) {
    constexpr const char* Names[] = {"WM_STATE",
                                     "_NET_WM_STATE",
                                     "_NET_WM_STATE_SKIP_TASKBAR",
                                     "_NET_WM_STATE_SKIP_PAGER",
                                     "_NET_WM_STATE_ABOVE",
                                     "_NET_WM_STATE_FULLSCREEN",
                                     "_NET_WM_STATE_MAXIMIZED_VERT",
                                     "_NET_WM_STATE_MAXIMIZED_HORZ",
                                     "_NET_WM_WINDOW_TYPE",
                                     "_NET_WM_WINDOW_TYPE_TOOLBAR",
                                     "_NET_WM_WINDOW_TYPE_UTILITY",
                                     "_MOTIF_WM_HINTS"};
    xcb_intern_atom_cookie_t cookies[std::size(Names)];
    for (std::size_t i = 0; i < std::size(Names); ++i)
      cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(std::strlen(Names[i])), Names[i]);
    xcb_atom_t found[std::size(Names)];
    for (std::size_t i = 0; i < std::size(Names); ++i) {
      xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, cookies[i], nullptr);
      found[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
      std::free(reply);
    }
    return {found[0], found[1], found[2], found[3], found[4],  found[5],
            found[6], found[7], found[8], found[9], found[10], found[11]};
  }
};

// Motif's window-manager hints: the functions a manager may offer for the
// window and the decorations it may draw. The keyboard may be moved and
// closed (it then hides); it cannot be resized, minimized or maximized, and
// its title bar shows no buttons for them.
struct MotifHints {
  std::uint32_t flags, functions, decorations, inputMode, status;
};
constexpr std::uint32_t MotifFunctions = 1, MotifDecorations = 2;
constexpr std::uint32_t MotifFunctionMove = 4, MotifFunctionClose = 32;
constexpr std::uint32_t MotifDecorBorder = 2, MotifDecorTitle = 8, MotifDecorMenu = 16;
constexpr MotifHints KeyboardMotifHints{MotifFunctions | MotifDecorations, MotifFunctionMove | MotifFunctionClose,
                                        MotifDecorBorder | MotifDecorTitle | MotifDecorMenu, 0, 0};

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
  // window of the "Resize" style is a utility window too, for managers that
  // know no toolbar; those that know both take the first (openbox offers
  // minimize to a utility window).
  if (widget.windowType() == Qt::Tool)
    setAtoms(connection, window, atoms.windowType, {atoms.toolbar, atoms.utility});
  else
    setAtoms(connection, window, atoms.windowType, {atoms.toolbar});
  // Qt's own Motif hints allow resizing; these replace them.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.motifHints, atoms.motifHints, 32,
                      sizeof(MotifHints) / 4, &KeyboardMotifHints);
  xcb_flush(connection);
}

xcb_connection_t* connectionOf(const QWidget& widget) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 && widget.isVisible() ? x11->connection() : nullptr;
}

// Asks the window manager to add (or remove) one or two states of a window it
// manages, as EWMH has clients do for a mapped window.
enum class StateChange : std::uint32_t { Remove = 0, Add = 1 };
void changeStates(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms, StateChange change,
                  xcb_atom_t first, xcb_atom_t second = XCB_ATOM_NONE) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
  if (!tree) return;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = atoms.state;
  message.data.data32[0] = static_cast<std::uint32_t>(change);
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
  changeStates(connection, window, atoms, StateChange::Add, atoms.above, atoms.skipTaskbar);
  changeStates(connection, window, atoms, StateChange::Add, atoms.skipPager);
  xcb_flush(connection);
}

// Whether the window manager holds the window iconic (ICCCM's WM_STATE).
bool iconic(const QWidget& widget, xcb_connection_t* connection, const Atoms& atoms) {
  constexpr std::uint32_t IconicState = 3;
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, static_cast<xcb_window_t>(widget.winId()), atoms.wmState, atoms.wmState, 0, 1),
      nullptr);
  const bool result = reply && xcb_get_property_value_length(reply) >= 4 &&
                      *static_cast<const std::uint32_t*>(xcb_get_property_value(reply)) == IconicState;
  std::free(reply);
  return result;
}

// A manager may fill the screen with the window whatever it was told (icewm
// offers fullscreen to every window), and another program may ask it to:
// the keyboard takes such states off again at once, and the manager gives it
// back its size.
void refuseFillingTheScreen(QWidget& widget, xcb_connection_t* connection, const Atoms& atoms) {
  const auto window = static_cast<xcb_window_t>(widget.winId());
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, atoms.state, XCB_ATOM_ATOM, 0, 64), nullptr);
  if (!reply) return;
  const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
  const int count = xcb_get_property_value_length(reply) / static_cast<int>(sizeof(xcb_atom_t));
  const auto has = [&](xcb_atom_t atom) { return std::find(states, states + count, atom) != states + count; };
  const bool fullscreen = has(atoms.fullscreen), vertically = has(atoms.maximizedVert),
             horizontally = has(atoms.maximizedHorz);
  std::free(reply);
  if (fullscreen) changeStates(connection, window, atoms, StateChange::Remove, atoms.fullscreen);
  if (vertically || horizontally)
    changeStates(connection, window, atoms, StateChange::Remove, atoms.maximizedVert, atoms.maximizedHorz);
  if (fullscreen || vertically || horizontally) xcb_flush(connection);
}

// Writes the window's description before each map, settles it once the
// window manager says it has the window (it sets WM_STATE on it, and Qt,
// which watches its windows' properties, passes the notice on), and refuses
// a full-screen or maximized state whenever _NET_WM_STATE gains one.
class KeyboardPresenter final : public QObject, public QAbstractNativeEventFilter {
 public:
  KeyboardPresenter(QWidget& widget, Form::Impl& form) : QObject(&widget), widget_(widget), form_(form) {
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
    if (!connection || notify->window != static_cast<xcb_window_t>(widget_.winId())) return false;
    if (notify->state == XCB_PROPERTY_DELETE && notify->atom == atoms(connection).wmState && widget_.isVisible()) {
      // The manager let go of a window that Qt shows: the tool-window style
      // hides and shows it at once, and a manager may finish the withdrawal
      // after it had the new map request (seen with icewm: the keyboard was
      // gone). Mapping it again hands it back to the manager.
      form_.iconic = false;
      describeToX11(widget_, form_, connection, atoms(connection));
      xcb_map_window(connection, static_cast<xcb_window_t>(widget_.winId()));
      xcb_flush(connection);
      return false;
    }
    if (notify->state != XCB_PROPERTY_NEW_VALUE) return false;
    if (notify->atom == atoms(connection).wmState) {
      // Qt does not always take an iconic WM_STATE for minimized.
      form_.iconic = iconic(widget_, connection, atoms(connection));
      settle(widget_, connection, atoms(connection));
    }
    if (notify->atom == atoms(connection).state) refuseFillingTheScreen(widget_, connection, atoms(connection));
    return false;
  }

 private:
  const Atoms& atoms(xcb_connection_t* connection) {
    if (!atoms_) atoms_ = Atoms::of(connection);
    return *atoms_;
  }

  QWidget& widget_;
  Form::Impl& form_;
  std::optional<Atoms> atoms_;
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
