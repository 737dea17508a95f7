#pragma once
// Inside the kit: whether the X server gives a window of the process the
// input focus, followed from the server's focus events rather than asked
// at every scan step. No host includes this.

#include <xcb/xcb.h>

class QWidget;

namespace halmoret::forms {

// Whether the X server has given the input focus to `widget`'s window, shown
// on the application's X connection `connection`. The first question about
// a window costs a round trip; later ones read only the focus events the
// server has sent since, on a connection of the kit's own, so the answer is
// as new as a round trip's. Qt's own view lags: it learns of a focus lost
// only when its event loop runs, and keeps the window active for a while.
bool x11HoldsFocus(const QWidget& widget, xcb_connection_t* connection);

// Whether the X server gives the input focus to a shown top-level window of
// the process, read as x11HoldsFocus reads it.
bool x11ProcessHoldsFocus(xcb_connection_t* connection);

// Whether no application holds the focus: the X server's is on no window,
// the root or the window manager's own, or the manager names no active
// window (EWMH's _NET_ACTIVE_WINDOW). Round trips.
bool x11NobodyHoldsFocus(xcb_connection_t* connection);

}  // namespace halmoret::forms
