#include "hostkit/session/x11_server_time_p.h"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

// Last: Xlib's macros (None, Bool, Status) would rename Qt's names.
#include <X11/Xlib.h>

namespace halmoret::hostkit {

std::optional<std::uint64_t> x11ServerTime() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  if (!x11 || !x11->display()) return std::nullopt;
  const std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> connection(
      xcb_connect(DisplayString(x11->display()), nullptr), &xcb_disconnect);
  xcb_connection_t* c = connection.get();
  if (xcb_connection_has_error(c)) return std::nullopt;
  // The server stamps the PropertyNotify of a change with its time: the
  // ICCCM's way to read it. The window goes with the connection.
  const xcb_window_t window = xcb_generate_id(c);
  const std::uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
  xcb_create_window(c, XCB_COPY_FROM_PARENT, window, xcb_setup_roots_iterator(xcb_get_setup(c)).data->root, 0, 0,
                    1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
  xcb_change_property(c, XCB_PROP_MODE_APPEND, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, nullptr);
  xcb_flush(c);
  // An error (response type 0) means no notify will come.
  while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
    const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
    const std::uint8_t type = event->response_type & 0x7f;
    if (type == 0) return std::nullopt;
    if (type == XCB_PROPERTY_NOTIFY) return reinterpret_cast<xcb_property_notify_event_t*>(event)->time;
  }
  return std::nullopt;
}

}  // namespace halmoret::hostkit
