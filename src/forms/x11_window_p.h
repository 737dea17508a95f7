#pragma once
// Inside the kit: what the kit asks the X server and the window manager
// about one window of the process, and the atoms it names them with. No
// host includes this.

#include <xcb/xcb.h>

#include <QRect>
#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <span>
#include <vector>

class QWidget;

namespace halmoret::forms {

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

// The application's X connection while `widget` is shown on X11, else nullptr.
xcb_connection_t* connectionOf(const QWidget& widget);

void setAtoms(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
              std::span<const xcb_atom_t> values);

// A request about a window to its window manager: a client message of
// `type` sent to the root window, as EWMH has clients send them.
void askManager(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t type,
                std::initializer_list<std::uint32_t> data);

// Asks the window manager to add (or remove) one or two states of a window it
// manages, as EWMH has clients do for a mapped window.
enum class StateChange : std::uint32_t { Remove = 0, Add = 1 };
constexpr std::uint32_t FromAnApplication = 1, FromAPager = 2;
void changeStates(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms, StateChange change,
                  xcb_atom_t first, xcb_atom_t second = XCB_ATOM_NONE);

// ICCCM's WM_STATE that the window manager sets on a window it manages:
// none while the window is withdrawn (not managed).
constexpr std::uint32_t IconicState = 3;
std::optional<std::uint32_t> managerState(const QWidget& widget, xcb_connection_t* connection, const Atoms& atoms);
bool unmapped(const QWidget& widget, xcb_connection_t* connection);

// The window's _NET_WM_STATE as the manager holds it.
std::vector<xcb_atom_t> stateAtoms(const QWidget& widget, xcb_connection_t* connection, const Atoms& atoms);

// Where the window is on the screen and how large, as the X server has it:
// a manager may tell a client its place wrong (icewm has been seen to tell
// it 19 pixels lower than it was), and Qt's geometry follows what it tells.
std::optional<QRect> placeOnScreen(const QWidget& widget, xcb_connection_t* connection);
// Asks the manager to put the window there; the window's gravity is static,
// so the position is that of the window itself, not of its frame.
void askForPlace(const QWidget& widget, xcb_connection_t* connection, const QRect& place);

}  // namespace halmoret::forms
