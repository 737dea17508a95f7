#pragma once
// Input as the X server gets it from a switch or a mouse: XTest key and button
// events on a connection of its own, sent at once and flushed, so that they
// reach the keyboard window's client as a user's would, whatever the test's
// own thread is doing.

#include <xcb/xcb.h>

#include <cstdint>

namespace halmoret::window {

class XInput {
 public:
  XInput();  // on DISPLAY; ok() tells whether it connected
  ~XInput();
  XInput(const XInput&) = delete;
  XInput& operator=(const XInput&) = delete;
  bool ok() const { return connection_ && xtest_; }

  // Key codes of the server's keyboard map, 0 when the map has none.
  std::uint8_t keycodeOf(std::uint32_t keysym);
  void keyDown(std::uint8_t keycode);
  void keyUp(std::uint8_t keycode);
  void pointerTo(int rootX, int rootY);
  void buttonDown();
  void buttonUp();
  // A round trip: the server has taken every event sent before.
  void sync();

 private:
  void fake(std::uint8_t type, std::uint8_t detail, int x = 0, int y = 0);

  xcb_connection_t* connection_ = nullptr;
  xcb_window_t root_ = 0;
  bool xtest_ = false;
};

inline constexpr std::uint32_t KeysymSpace = 0x20;
inline constexpr std::uint32_t KeysymReturn = 0xff0d;

}  // namespace halmoret::window
