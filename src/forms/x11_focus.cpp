#include "forms/x11_focus_p.h"

#include <QGuiApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <cstdlib>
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

  bool holds(xcb_window_t window) {
    if (std::find(watched_.begin(), watched_.end(), window) == watched_.end())
      watch(window);
    else
      readEvents();
    return focus_ == window;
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

bool askServer(xcb_connection_t* connection, xcb_window_t window) {
  xcb_get_input_focus_reply_t* focus = xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr);
  const bool held = focus && focus->focus == window;
  std::free(focus);
  return held;
}

}  // namespace

bool x11HoldsFocus(const QWidget& widget, xcb_connection_t* connection) {
  const auto window = static_cast<xcb_window_t>(widget.winId());
  if (theWatch && (theWatch->of() != connection || theWatch->broken())) delete theWatch.data();
  // Where the display takes no more clients, each step asks the server.
  static xcb_connection_t* unwatchable = nullptr;
  if (!theWatch && connection != unwatchable) theWatch = FocusWatch::open(connection);
  if (!theWatch) unwatchable = connection;
  return theWatch ? theWatch->holds(window) : askServer(connection, window);
}

}  // namespace halmoret::forms
