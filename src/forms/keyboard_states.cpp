#include "forms/keyboard_states_p.h"

#include <algorithm>
#include <array>
#include <string>

namespace halmoret::forms {

namespace {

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

}  // namespace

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

}  // namespace halmoret::forms
