#pragma once
/// @file
/// The user's switch read from the keyboard: Space and Enter, taken from
/// every window of the process before they get there, while the host's or
/// the keyboard's window has the window system's focus. A key held down is
/// one press and one release, however long it is held and however busy the
/// machine: on X11 the host's connection is given XKB's detectable
/// auto-repeat, so the server sends no release until the key is let go,
/// and the presses it repeats meanwhile are swallowed.

#include <cstdint>
#include <functional>
#include <memory>

#include <halmoret/forms/forms_export.h>

namespace halmoret::forms {

/// Hands each press and release of Space or Enter to the host, from the
/// moment it is made until it is destroyed.
class HALMORET_FORMS_EXPORT KeySwitch {
 public:
  /// The key that went down or up (Enter: either Return or the keypad's).
  enum class Key { Space, Enter };
  /// `down` for a press, else its release; `stamp` is the window system's
  /// time of the event in milliseconds (0 for a release the switch makes up
  /// as the focus leaves the process's windows while the key is held).
  using Handler = std::function<void(Key key, bool down, std::uint64_t stamp)>;

  /// Needs a running Qt application (forms/application.h).
  explicit KeySwitch(Handler handler);
  ~KeySwitch();
  KeySwitch(const KeySwitch&) = delete;
  KeySwitch& operator=(const KeySwitch&) = delete;

  /// While true, Space and Enter pass to the windows untouched: the host
  /// delivers a selection of its own as key events.
  void setPassing(bool passing);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace halmoret::forms
