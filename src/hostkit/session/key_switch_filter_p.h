#pragma once
// The user's switch on the keyboard: Space or Enter, wherever the focus is,
// taken from every window of the process before it gets there; a key's
// auto-repeat is swallowed and never counts. In step scanning Space moves
// and Enter selects. How the window system's key is read is this piece's
// alone: the session sees only switch events.

#include <functional>
#include <memory>

#include <halmoret/hostkit/switch_event.h>

namespace halmoret::hostkit {

class KeySwitchFilter {
 public:
  // Installed on the Qt application while it lives. `twoSwitches`: Space is
  // the Move switch. The handler hears each press and release once, with the
  // window system's time of the key event (0 for a release it made up when
  // the application lost the keyboard).
  KeySwitchFilter(bool twoSwitches, SwitchHandler handler);
  ~KeySwitchFilter();
  KeySwitchFilter(const KeySwitchFilter&) = delete;
  KeySwitchFilter& operator=(const KeySwitchFilter&) = delete;

  // While the host delivers a selection, its own key events pass.
  void setDelivering(bool delivering);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace halmoret::hostkit
