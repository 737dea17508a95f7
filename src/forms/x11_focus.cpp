#include "forms/x11_focus_p.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>
#include <vector>

// Last: Xlib's macros (None, Bool, Status) would rename Qt's names.
#include <X11/Xlib.h>

namespace halmoret::forms {

namespace {

// The input focus among the windows it watches, as the X server's FocusIn
// and FocusOut events on them tell it. The events come on a connection of
// its own, read without waiting: Qt's connection holds them in its queue
// until Qt's event loop runs, and a scan step may come first.
class FocusWatch final : public QObject {
 public:
  // Opens the watch for the display of the application's connection
  // `qtConnection`; nullptr if no connection could be made.
  static FocusWatch* open(xcb_connection_t* qtConnection) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    xcb_connection_t* own = xcb_connect(display ? DisplayString(display) : nullptr, nullptr);
    if (xcb_connection_has_error(own)) {
      xcb_disconnect(own);
      return nullptr;
    }
    return new FocusWatch(qtConnection, own);
  }

  ~FocusWatch() override { xcb_disconnect(own_); }

  xcb_connection_t* of() const { return qtConnection_; }
  bool broken() const { return xcb_connection_has_error(own_) != 0; }

  bool holds(xcb_window_t window) { return holdsOneOf({window}); }

  // Whether the focus is on one of `windows`; the first question about each
  // costs a round trip, later ones none.
  bool holdsOneOf(const std::vector<xcb_window_t>& windows) {
    bool watching = true;
    for (const xcb_window_t window : windows)
      if (std::find(watched_.begin(), watched_.end(), window) == watched_.end()) {
        watch(window);
        watching = false;
      }
    if (watching) readEvents();
    return std::find(windows.begin(), windows.end(), focus_) != windows.end();
  }

 private:
  FocusWatch(xcb_connection_t* qtConnection, xcb_connection_t* own)
      : QObject(qApp), qtConnection_(qtConnection), own_(own) {
    // Read also between steps, so that the server never holds many events
    // for this connection.
    auto* notifier = new QSocketNotifier(xcb_get_file_descriptor(own_), QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { readEvents(); });
  }

  // From the window's first question on, the server reports each change of
  // its focus here, after the answer to the round trip that starts it off.
  void watch(xcb_window_t window) {
    watched_.push_back(window);
    // Structure changes too, so that a destroyed window (each "Resize" makes
    // a new one) leaves the list.
    const std::uint32_t mask = XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(own_, window, XCB_CW_EVENT_MASK, &mask);
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(own_);
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(own_, cookie, nullptr);
    const xcb_window_t focus = reply ? reply->focus : xcb_window_t{XCB_NONE};
    std::free(reply);
    focus_ = std::find(watched_.begin(), watched_.end(), focus) != watched_.end() ? focus : XCB_NONE;
    // The events read while waiting for the answer: those the server made
    // before it answered are older than the answer.
    while (xcb_generic_event_t* event = xcb_poll_for_queued_event(own_)) {
      if (static_cast<std::int16_t>(event->sequence - static_cast<std::uint16_t>(cookie.sequence)) >= 0) apply(*event);
      std::free(event);
    }
  }

  void readEvents() {
    while (xcb_generic_event_t* event = xcb_poll_for_event(own_)) {
      apply(*event);
      std::free(event);
    }
  }

  void apply(const xcb_generic_event_t& event) {
    const std::uint8_t type = event.response_type & 0x7f;
    if (type == XCB_DESTROY_NOTIFY) {
      const auto& destroyed = reinterpret_cast<const xcb_destroy_notify_event_t&>(event);
      std::erase(watched_, destroyed.window);
      if (focus_ == destroyed.window) focus_ = XCB_NONE;
      return;
    }
    if (type != XCB_FOCUS_IN && type != XCB_FOCUS_OUT) return;  // the window's other structure changes, or an error
    // FocusOut has the same layout.
    const auto& change = reinterpret_cast<const xcb_focus_in_event_t&>(event);
    // A keyboard grab and its release leave the focus where it is.
    if (change.mode == XCB_NOTIFY_MODE_GRAB || change.mode == XCB_NOTIFY_MODE_UNGRAB) return;
    // On the window itself, not on a window inside it or the one under the
    // pointer.
    const bool onTheWindow = change.detail == XCB_NOTIFY_DETAIL_ANCESTOR ||
                             change.detail == XCB_NOTIFY_DETAIL_INFERIOR ||
                             change.detail == XCB_NOTIFY_DETAIL_NONLINEAR;
    if (type == XCB_FOCUS_IN && onTheWindow)
      focus_ = change.event;
    else if (focus_ == change.event)
      focus_ = XCB_NONE;
  }

  xcb_connection_t* qtConnection_;
  xcb_connection_t* own_;
  std::vector<xcb_window_t> watched_;
  xcb_window_t focus_ = XCB_NONE;  // one of watched_, or none of them
};

// One for the application's connection; a new application gets a new one.
QPointer<FocusWatch> theWatch;

xcb_window_t askServer(xcb_connection_t* connection) {
  xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
  const xcb_window_t held = focus ? focus->focus : xcb_window_t{XCB_NONE};
  std::free(focus);
  return held;
}

// The watch of the application's connection; nullptr where the display
// takes no more clients (each question then asks the server).
FocusWatch* watchOf(xcb_connection_t* connection) {
  if (theWatch && (theWatch->of() != connection || theWatch->broken())) delete theWatch.data();
  static xcb_connection_t* unwatchable = nullptr;
  if (!theWatch && connection != unwatchable) theWatch = FocusWatch::open(connection);
  if (!theWatch) unwatchable = connection;
  return theWatch;
}

bool oneOf(xcb_connection_t* connection, const std::vector<xcb_window_t>& windows) {
  if (FocusWatch* watch = watchOf(connection)) return watch->holdsOneOf(windows);
  return std::find(windows.begin(), windows.end(), askServer(connection)) != windows.end();
}

xcb_atom_t atomNamed(xcb_connection_t* connection, std::string_view name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

}  // namespace

bool x11HoldsFocus(const QWidget& widget, xcb_connection_t* connection) {
  return oneOf(connection, {static_cast<xcb_window_t>(widget.winId())});
}

bool x11ProcessHoldsFocus(xcb_connection_t* connection) {
  std::vector<xcb_window_t> shown;
  for (const QWindow* window : QGuiApplication::topLevelWindows())
    if (window->isVisible() && window->handle()) shown.push_back(static_cast<xcb_window_t>(window->winId()));
  return !shown.empty() && oneOf(connection, shown);
}

bool x11NobodyHoldsFocus(xcb_connection_t* connection) {
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  // Atoms are the server's for as long as it runs: asked once.
  static const xcb_atom_t activeWindow = atomNamed(connection, "_NET_ACTIVE_WINDOW");
  static const xcb_atom_t managerCheck = atomNamed(connection, "_NET_SUPPORTING_WM_CHECK");
  const auto windowOf = [&](xcb_atom_t property) -> std::optional<xcb_window_t> {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, root, property, XCB_ATOM_WINDOW, 0, 1), nullptr);
    std::optional<xcb_window_t> window;
    if (reply && reply->type == XCB_ATOM_WINDOW)
      window = xcb_get_property_value_length(reply) >= 4
                   ? *static_cast<const xcb_window_t*>(xcb_get_property_value(reply))
                   : xcb_window_t{XCB_NONE};
    std::free(reply);
    return window;
  };
  // The server's focus is nobody's while it is on no window, follows the
  // pointer, is on the root window, or on the window manager's own (openbox
  // puts it there when no window has it, and may still name a window gone
  // since the active one).
  const xcb_window_t focus = askServer(connection);
  if (focus == XCB_NONE || focus == XCB_INPUT_FOCUS_POINTER_ROOT || focus == root || focus == windowOf(managerCheck))
    return true;
  // A manager that names no active window holds the focus for nobody.
  return windowOf(activeWindow) == xcb_window_t{XCB_NONE};
}

}  // namespace halmoret::forms
