#include "forms/window_manager_p.h"

#include <xcb/xcb.h>

#include <QEvent>
#include <QGuiApplication>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QWidget>
#include <QRect>
#include <QWindow>
#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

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

  // The states the keyboard holds in every style.
  std::array<xcb_atom_t, 3> keyboardStates() const { return {above, skipTaskbar, skipPager}; }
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
              std::span<const xcb_atom_t> values) {
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(values.size()), std::data(values));
}

// The window manager reads these when the window is mapped, and forgets
// _NET_WM_STATE when it is withdrawn, so they are written before every map;
// Qt merges its own states into _NET_WM_STATE afterwards. Qt's X11 platform
// names every window of a process alike in WM_CLASS and knows no task-bar
// setting, so these go to the X server directly.
void describeToX11(QWidget& widget, const Form::Impl& form, xcb_connection_t* connection, const Atoms& atoms) {
  const auto window = static_cast<xcb_window_t>(widget.winId());

  // WM_CLASS: instance and class, each ending in a NUL.
  const std::string wmClass = form.keyboardResource + '\0' + form.caption + '\0';
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
                      static_cast<std::uint32_t>(wmClass.size()), wmClass.data());
  setAtoms(connection, window, atoms.state, atoms.keyboardStates());
  // A toolbar: managers offer no minimize or maximize for it. The tool
  // window of the "Resize" style is a utility window too, for managers that
  // know no toolbar; those that know both take the first (openbox offers
  // minimize to a utility window).
  if (widget.windowType() == Qt::Tool)
    setAtoms(connection, window, atoms.windowType, std::array{atoms.toolbar, atoms.utility});
  else
    setAtoms(connection, window, atoms.windowType, std::array{atoms.toolbar});
  // Qt's own Motif hints allow resizing; these replace them.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, atoms.motifHints, atoms.motifHints, 32,
                      sizeof(MotifHints) / 4, &KeyboardMotifHints);
  xcb_flush(connection);
}

xcb_connection_t* connectionOf(const QWidget& widget) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 && widget.isVisible() ? x11->connection() : nullptr;
}

// A request about a window to its window manager: a client message of
// `type` sent to the root window, as EWMH has clients send them.
void askManager(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type,
                std::initializer_list<std::uint32_t> data) {
  xcb_query_tree_reply_t* tree = xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr);
  if (!tree) return;
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = type;
  std::copy(data.begin(), data.end(), message.data.data32);
  xcb_send_event(connection, 0, tree->root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                 reinterpret_cast<const char*>(&message));
  std::free(tree);
}

// Asks the window manager to add (or remove) one or two states of a window it
// manages, as EWMH has clients do for a mapped window.
enum class StateChange : std::uint32_t { Remove = 0, Add = 1 };
constexpr std::uint32_t FromAnApplication = 1, FromAPager = 2;
void changeStates(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms, StateChange change,
                  xcb_atom_t first, xcb_atom_t second = XCB_ATOM_NONE) {
  askManager(connection, window, atoms.state, {static_cast<std::uint32_t>(change), first, second, FromAnApplication});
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

// ICCCM's WM_STATE that the window manager sets on a window it manages:
// none while the window is withdrawn (not managed).
constexpr std::uint32_t IconicState = 3;
std::optional<std::uint32_t> managerState(const QWidget& widget, xcb_connection_t* connection, const Atoms& atoms) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, static_cast<xcb_window_t>(widget.winId()), atoms.wmState, atoms.wmState, 0, 1),
      nullptr);
  std::optional<std::uint32_t> state;
  if (reply && xcb_get_property_value_length(reply) >= 4)
    state = *static_cast<const std::uint32_t*>(xcb_get_property_value(reply));
  std::free(reply);
  return state;
}

bool unmapped(const QWidget& widget, xcb_connection_t* connection) {
  xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, static_cast<xcb_window_t>(widget.winId())), nullptr);
  const bool result = reply && reply->map_state == XCB_MAP_STATE_UNMAPPED;
  std::free(reply);
  return result;
}

// The states of the window as the manager holds them (_NET_WM_STATE).
struct HeldStates {
  bool fullscreen = false, maximized = false;
  std::vector<xcb_atom_t> missing;  // of the keyboard's own states
};

std::vector<xcb_atom_t> stateAtoms(const QWidget& widget, xcb_connection_t* connection, const Atoms& atoms) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, static_cast<xcb_window_t>(widget.winId()), atoms.state, XCB_ATOM_ATOM, 0, 64),
      nullptr);
  if (!reply) return {};
  const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
  std::vector<xcb_atom_t> result(states, states + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
  std::free(reply);
  return result;
}

HeldStates heldStates(const QWidget& widget, xcb_connection_t* connection, const Atoms& atoms) {
  const std::vector<xcb_atom_t> states = stateAtoms(widget, connection, atoms);
  const auto has = [&](xcb_atom_t atom) { return std::find(states.begin(), states.end(), atom) != states.end(); };
  HeldStates held{has(atoms.fullscreen), has(atoms.maximizedVert) || has(atoms.maximizedHorz), {}};
  for (const xcb_atom_t own : atoms.keyboardStates())
    if (!has(own)) held.missing.push_back(own);
  return held;
}

// A manager that took the window again before the keyboard read the notice
// of its withdrawal took it with what Qt wrote after the withdrawal had
// erased the keyboard's description, and fluxbox takes the pager state from
// the property only, never on request. So the keyboard's states it lacks are
// added to the property, with none of the manager's own taken away; the
// caller grabs the server, so the manager cannot write it in between.
void addMissingKeyboardStates(const QWidget& widget, xcb_connection_t* connection, const Atoms& atoms) {
  std::vector<xcb_atom_t> states = stateAtoms(widget, connection, atoms);
  const std::size_t held = states.size();
  for (const xcb_atom_t own : atoms.keyboardStates())
    if (std::find(states.begin(), states.end(), own) == states.end()) states.push_back(own);
  if (states.size() != held)
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(widget.winId()), atoms.state,
                        XCB_ATOM_ATOM, 32, static_cast<std::uint32_t>(states.size()), states.data());
}

// The manager let go of a window that Qt shows (it deleted WM_STATE): the
// tool-window style hides and shows the window at once, and a manager may
// finish the withdrawal after it had the new map request (seen with icewm:
// the keyboard was gone). Mapping it again hands it back to the manager.
// The notice may be read when the manager has long taken the window again,
// and describing it then would overwrite the states the manager holds in
// _NET_WM_STATE (seen with icewm: the above state, and a full-screen state
// it went on applying, were gone from the property). So with the server
// grabbed, the manager cannot take the window between the look and the map;
// where it has taken it already, see addMissingKeyboardStates. Returns the
// manager's state of the window.
std::optional<std::uint32_t> takeBackIfLetGo(QWidget& widget, const Form::Impl& form, xcb_connection_t* connection,
                                             const Atoms& atoms) {
  xcb_grab_server(connection);
  const std::optional<std::uint32_t> state = managerState(widget, connection, atoms);
  if (!state && unmapped(widget, connection)) {
    describeToX11(widget, form, connection, atoms);
    xcb_map_window(connection, static_cast<xcb_window_t>(widget.winId()));
  } else if (state) {
    addMissingKeyboardStates(widget, connection, atoms);
  }
  xcb_ungrab_server(connection);
  xcb_flush(connection);
  return state;
}

// A manager may fill the screen with the window whatever it was told (icewm
// offers fullscreen to every window), and another program may ask it to:
// the keyboard takes such states off again at once. Returns whether it did.
bool refuseFillingTheScreen(QWidget& widget, xcb_connection_t* connection, const Atoms& atoms,
                            const HeldStates& held) {
  const auto window = static_cast<xcb_window_t>(widget.winId());
  if (held.fullscreen) changeStates(connection, window, atoms, StateChange::Remove, atoms.fullscreen);
  if (held.maximized)
    changeStates(connection, window, atoms, StateChange::Remove, atoms.maximizedVert, atoms.maximizedHorz);
  if (held.fullscreen || held.maximized) xcb_flush(connection);
  return held.fullscreen || held.maximized;
}

// Asks again for the keyboard's own states that the manager does not hold:
// it may have taken the window anew without them (see
// addMissingKeyboardStates), or dropped one since.
void reassertKeyboardStates(QWidget& widget, xcb_connection_t* connection, const Atoms& atoms,
                            const HeldStates& held) {
  const std::vector<xcb_atom_t>& missing = held.missing;
  // Two states to a message, as EWMH has it.
  for (std::size_t i = 0; i < missing.size(); i += 2)
    changeStates(connection, static_cast<xcb_window_t>(widget.winId()), atoms, StateChange::Add, missing[i],
                 i + 1 < missing.size() ? missing[i + 1] : xcb_atom_t{XCB_ATOM_NONE});
  xcb_flush(connection);
}

// Where the window is on the screen and how large, as the X server has it:
// a manager may tell a client its place wrong (icewm has been seen to tell
// it 19 pixels lower than it was), and Qt's geometry follows what it tells.
std::optional<QRect> placeOnScreen(const QWidget& widget, xcb_connection_t* connection) {
  const auto window = static_cast<xcb_window_t>(widget.winId());
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  if (!geometry) return std::nullopt;
  xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
      connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr);
  std::optional<QRect> place;
  if (origin) place = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
  std::free(origin);
  std::free(geometry);
  return place;
}

// Asks the manager to put the window there; the window's gravity is static,
// so the position is that of the window itself, not of its frame.
void askForPlace(const QWidget& widget, xcb_connection_t* connection, const QRect& place) {
  const std::uint32_t values[] = {static_cast<std::uint32_t>(place.x()), static_cast<std::uint32_t>(place.y()),
                                  static_cast<std::uint32_t>(place.width()),
                                  static_cast<std::uint32_t>(place.height())};
  xcb_configure_window(connection, static_cast<xcb_window_t>(widget.winId()),
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  xcb_flush(connection);
}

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
