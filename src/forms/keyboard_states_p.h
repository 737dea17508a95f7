#pragma once
// Inside the kit: the keyboard window's description to an X11 window
// manager (class, type, Motif hints, states) and the states it keeps. The
// window manager's questions and requests are x11_window_p.h's. No host
// includes this.

#include <xcb/xcb.h>

#include <QWidget>
#include <optional>
#include <vector>

#include "forms/form_p.h"
#include "forms/x11_window_p.h"

namespace halmoret::forms {

// Writes the keyboard's description, before every map.
void describeToX11(QWidget& widget, const Form::Impl& form, xcb_connection_t* connection, const Atoms& atoms);
// Asks again for the keyboard's states once the manager has the window.
void settle(QWidget& widget, xcb_connection_t* connection, const Atoms& atoms);

// The states of the window as the manager holds them (_NET_WM_STATE).
struct HeldStates {
  bool fullscreen = false, maximized = false;
  std::vector<xcb_atom_t> missing;  // of the keyboard's own states
};

HeldStates heldStates(const QWidget& widget, xcb_connection_t* connection, const Atoms& atoms);

// Adds the keyboard's states the manager's property lacks; the caller grabs
// the server.
void addMissingKeyboardStates(const QWidget& widget, xcb_connection_t* connection, const Atoms& atoms);
// Maps the window again where the manager let go of a window Qt shows;
// returns the manager's state of the window.
std::optional<std::uint32_t> takeBackIfLetGo(QWidget& widget, const Form::Impl& form, xcb_connection_t* connection,
                                             const Atoms& atoms);
// Takes a full-screen or maximized state off again; returns whether it did.
bool refuseFillingTheScreen(QWidget& widget, xcb_connection_t* connection, const Atoms& atoms,
                            const HeldStates& held);
// Asks again for the keyboard's own states that the manager does not hold.
void reassertKeyboardStates(QWidget& widget, xcb_connection_t* connection, const Atoms& atoms,
                            const HeldStates& held);

}  // namespace halmoret::forms
