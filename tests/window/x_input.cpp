/*
 * Sends synthetic key, button and pointer events to the X server over a private connection. The
 * constructor connects and checks for the XTest extension; the other calls need ok() to be true
 * first. Each event goes through fake(), which flushes at once, and sync() waits until the server
 * has handled them.
 */
#include "x_input.h"

#include <xcb/xtest.h>

#include <cstdlib>

namespace halmoret::window {

XInput::XInput() : connection_(xcb_connect(nullptr, nullptr)) {
  if (xcb_connection_has_error(connection_)) {
    // xcb_connect returns an object even on failure, and it must still be released; the null then
    // makes ok() false and the destructor skip it.
    xcb_disconnect(connection_);
    connection_ = nullptr;
    return;
  }
  root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;
  xcb_test_get_version_reply_t* version =
      xcb_test_get_version_reply(connection_, xcb_test_get_version(connection_, 2, 2), nullptr);
  xtest_ = version != nullptr;
  std::free(version);
}

XInput::~XInput() {
  if (connection_) xcb_disconnect(connection_);
}

std::uint8_t XInput::keycodeOf(std::uint32_t keysym) {
  const xcb_setup_t* setup = xcb_get_setup(connection_);
  const std::uint8_t first = setup->min_keycode;
  // With key codes 8 to 255 this is 248, which still fits the byte the request takes.
  const auto count = static_cast<std::uint8_t>(setup->max_keycode - first + 1);
  xcb_get_keyboard_mapping_reply_t* map =
      xcb_get_keyboard_mapping_reply(connection_, xcb_get_keyboard_mapping(connection_, first, count), nullptr);
  if (!map) return 0;
  const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
  std::uint8_t found = 0;
  for (int key = 0; key < count && !found; ++key)
    for (int i = 0; i < map->keysyms_per_keycode; ++i)
      if (syms[key * map->keysyms_per_keycode + i] == keysym) {
        // The map is a flat table, one row per key code: with first 8, a match in row 57 gives 65.
        // The lowest matching code wins.
        found = static_cast<std::uint8_t>(first + key);
        break;
      }
  std::free(map);
  return found;
}

void XInput::fake(std::uint8_t type, std::uint8_t detail, int x, int y) {
  xcb_test_fake_input(connection_, type, detail, XCB_CURRENT_TIME, root_, static_cast<std::int16_t>(x),
                      static_cast<std::int16_t>(y), 0);
  xcb_flush(connection_);
}

void XInput::keyDown(std::uint8_t keycode) { fake(XCB_KEY_PRESS, keycode); }
void XInput::keyUp(std::uint8_t keycode) { fake(XCB_KEY_RELEASE, keycode); }
void XInput::pointerTo(int rootX, int rootY) { fake(XCB_MOTION_NOTIFY, 0, rootX, rootY); }
void XInput::buttonDown() { fake(XCB_BUTTON_PRESS, 1); }
void XInput::buttonUp() { fake(XCB_BUTTON_RELEASE, 1); }

// The server handles one connection's requests in order, so this reply, whose content is unused,
// proves the earlier events were taken.
void XInput::sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

}  // namespace halmoret::window
