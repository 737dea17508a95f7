/*
 * Talks to the X server through raw xcb about one window, either changing it or reading its state
 * back. The readers send a request, wait for its reply, copy out what they need and free the
 * reply, since xcb leaves it to the caller. Errors are passed over as nullptr, so a failed request
 * shows up only as a null reply. The functions keep no state between calls.
 */
#include "forms/x11_window_p.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>

namespace halmoret::forms {

// Null on another platform and also for a hidden widget, so a caller tests one pointer for both.
xcb_connection_t* connectionOf(const QWidget& widget) {
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  return x11 && widget.isVisible() ? x11->connection() : nullptr;
}


void setAtoms(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
              std::span<const xcb_atom_t> values) {
  // The length counts 32-bit items, not bytes. Replace mode drops the old list, so an empty span
  // leaves the property present but empty.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, window, property, XCB_ATOM_ATOM, 32,
                      static_cast<std::uint32_t>(values.size()), std::data(values));
}

// `data` may hold at most five values, the room in a format 32 message; those not given stay zero.
// The tree query is a blocking round trip that finds the root of the window's own screen, and a
// window already gone gives no reply, so nothing is sent. The event itself waits in xcb's buffer
// until something flushes it.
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

void changeStates(xcb_connection_t* connection, xcb_window_t window, const Atoms& atoms, StateChange change,
                  xcb_atom_t first, xcb_atom_t second) {
  // With one state to change, `second` is XCB_ATOM_NONE, that is 0, which EWMH reads as no second
  // property.
  askManager(connection, window, atoms.state, {static_cast<std::uint32_t>(change), first, second, FromAnApplication});
}

std::optional<std::uint32_t> managerState(const QWidget& widget, xcb_connection_t* connection, const Atoms& atoms) {
  // Asks for one 32-bit item, the state alone. A missing property or one of another type comes
  // back with length 0, so it ends as nullopt just as a failed request does.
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

// False also when the server gives no reply, and for a window that is mapped under an unmapped
// ancestor, so false doesn't prove that the window can be seen.
bool unmapped(const QWidget& widget, xcb_connection_t* connection) {
  xcb_get_window_attributes_reply_t* reply = xcb_get_window_attributes_reply(
      connection, xcb_get_window_attributes(connection, static_cast<xcb_window_t>(widget.winId())), nullptr);
  const bool result = reply && reply->map_state == XCB_MAP_STATE_UNMAPPED;
  std::free(reply);
  return result;
}

std::vector<xcb_atom_t> stateAtoms(const QWidget& widget, xcb_connection_t* connection, const Atoms& atoms) {
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection,
      xcb_get_property(connection, 0, static_cast<xcb_window_t>(widget.winId()), atoms.state, XCB_ATOM_ATOM, 0, 64),
      nullptr);
  if (!reply) return {};
  const auto* states = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply));
  // The value length is in bytes: 12 bytes make three atoms. The request stops at 64 items, and
  // the copy must be made before the reply is freed.
  std::vector<xcb_atom_t> result(states, states + xcb_get_property_value_length(reply) / sizeof(xcb_atom_t));
  std::free(reply);
  return result;
}

std::optional<QRect> placeOnScreen(const QWidget& widget, xcb_connection_t* connection) {
  const auto window = static_cast<xcb_window_t>(widget.winId());
  xcb_get_geometry_reply_t* geometry =
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr);
  if (!geometry) return std::nullopt;
  // The geometry's own x and y are relative to the parent, which may be a manager's frame, so the
  // window's corner (0, 0) is translated to root coordinates instead. Only the size is taken from
  // the geometry.
  xcb_translate_coordinates_reply_t* origin = xcb_translate_coordinates_reply(
      connection, xcb_translate_coordinates(connection, window, geometry->root, 0, 0), nullptr);
  std::optional<QRect> place;
  if (origin) place = QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
  std::free(origin);
  std::free(geometry);
  return place;
}

void askForPlace(const QWidget& widget, xcb_connection_t* connection, const QRect& place) {
  // The values must follow the order of the mask's bits: x, y, width, height. A negative position
  // survives the cast, as the server reads it as signed: -5 travels as 4294967291.
  const std::uint32_t values[] = {static_cast<std::uint32_t>(place.x()), static_cast<std::uint32_t>(place.y()),
                                  static_cast<std::uint32_t>(place.width()),
                                  static_cast<std::uint32_t>(place.height())};
  xcb_configure_window(connection, static_cast<xcb_window_t>(widget.winId()),
                       XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH |
                           XCB_CONFIG_WINDOW_HEIGHT,
                       values);
  // No reply is awaited, so without the flush the request could sit in the buffer.
  xcb_flush(connection);
}

}  // namespace halmoret::forms
