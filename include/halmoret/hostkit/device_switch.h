#pragma once
/// @file
/// A switch read from an input device (/dev/input/event*: a USB switch
/// interface, a joystick, a mouse, a sip-and-puff interface), so that the
/// switch is not the keyboard focus; or from a pipe that carries the
/// kernel's `input_event` records. The source owns no thread and no event
/// loop: the host waits for fd() to be readable and calls read(), and calls
/// check() every `retryMs`.
///
///   hostkit::DeviceSwitch device({.device = "Switch Interface", .selectCodes = {KEY_SPACE}},
///                                [&](const hostkit::SwitchEvent& e) { ... }, report, watch);
///   // fd() readable:         while (device.read()) { run the event loop once }
///   // every retryMs:         device.check();
///
/// A device that goes away is said once and picked up again when it comes
/// back (also when a pipe is removed and made again at its path); one that
/// cannot be opened gives a line saying why (for want of permission: the
/// group to join), never a crash. A switch held when its device goes away,
/// or whose release the kernel dropped, is reported up.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <halmoret/hostkit/hostkit_export.h>
#include <halmoret/hostkit/switch_event.h>

namespace halmoret::hostkit {

/// An absolute axis (a joystick's, a pressure sensor's) as a switch: down
/// once the value reaches `threshold` (from below, or from above when
/// `below`), up once it is back past it by more than `hysteresis`, so that
/// noise around the threshold gives one press.
struct AxisSwitch {
  int code = 0;  ///< an EV_ABS code (ABS_X, ABS_PRESSURE, ...)
  SwitchRole role = SwitchRole::Select;  ///< the switch it is
  int threshold = 0;                     ///< where it goes down
  int hysteresis = 0;  ///< 0 or more
  bool below = false;  ///< down at or under the threshold (sip, a stick pulled back)
};

/// Which device, and which of its keys, buttons and axes are switches.
struct DeviceSwitchConfig {
  /// A path (starting with /), "vvvv:pppp" (the USB vendor and product, in
  /// hexadecimal), or a device's name.
  std::string device;
  std::vector<int> selectCodes;  ///< EV_KEY codes, 0 to KEY_MAX
  std::vector<int> moveCodes;    ///< EV_KEY codes that move (in step scanning)
  std::vector<AxisSwitch> axes;  ///< axes that act as switches
  bool grab = false;   ///< its presses then reach no other program
  int retryMs = 1000;  ///< how often the host calls check()
  /// Where devices chosen by name or by vendor:product are looked for.
  std::string inputFolder = "/dev/input";
};

/// What a switch interface, a joystick or a mouse sends to select and to
/// move, by default (for keyCodes()).
inline constexpr const char* DefaultSelectCodes = "KEY_SPACE,KEY_ENTER,BTN_LEFT,BTN_TRIGGER,BTN_0";
inline constexpr const char* DefaultMoveCodes = "KEY_TAB,BTN_RIGHT,BTN_THUMB,BTN_1";  ///< see DefaultSelectCodes

/// "KEY_SPACE,BTN_LEFT,28" as EV_KEY codes; throws std::invalid_argument
/// naming a bad one (an unknown name, a number above KEY_MAX).
HALMORET_HOSTKIT_EXPORT std::vector<int> keyCodes(const std::string& list);

/// A switch on an input device or a pipe of input_event records (see the
/// file's description).
class HALMORET_HOSTKIT_EXPORT DeviceSwitch {
 public:
  /// Hears each line for the user: the device is missing, went away, is back.
  using Reporter = std::function<void(const std::string& line)>;
  /// The file descriptor to wait on for reading changed; -1: none for now.
  using Watch = std::function<void(int fd)>;

  /// Most events one read() handles before it gives the control back.
  static constexpr int Batch = 64;

  /// Tries to open the device at once. Throws std::invalid_argument for a
  /// configuration that cannot work (no device, a code out of range). The
  /// handler and the reporter run inside the calls below and must not
  /// destroy the source; what they throw leaves the call, and read() called
  /// again handles the events read with it, none twice.
  DeviceSwitch(DeviceSwitchConfig config, SwitchHandler handler, Reporter report, Watch watch = {});
  ~DeviceSwitch();
  DeviceSwitch(const DeviceSwitch&) = delete;
  DeviceSwitch& operator=(const DeviceSwitch&) = delete;

  /// The descriptor to wait on for reading, or -1 while the device is not open.
  int fd() const;
  /// Handles at most Batch events waiting on fd(). True when more may be
  /// waiting: call again once the host's other work has had its turn.
  bool read();
  /// Opens the device if it is not open; notices one that was replaced or
  /// removed at its path.
  void check();
  /// The path of the device open, or "".
  std::string path() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

/// A key, button or axis that moved on some device.
struct FoundSwitch {
  std::string path;  ///< the device's
  std::string name;  ///< the device's name ("" for a pipe)
  std::uint16_t vendor = 0;   ///< the device's USB vendor (0 for a pipe)
  std::uint16_t product = 0;  ///< and product
  int type = 0;  ///< EV_KEY or EV_ABS
  int code = 0;   ///< the key's, button's or axis's code
  int value = 0;  ///< for an axis: where it went
};

/// "Press your switch": listens on every readable input device in `folder`
/// for up to `waitMs` and returns the first key or button pressed, or axis
/// moved by a quarter of its range; nothing when none did in time.
HALMORET_HOSTKIT_EXPORT std::optional<FoundSwitch> findPressedSwitch(int waitMs,
                                                                     const std::string& folder = "/dev/input");

}  // namespace halmoret::hostkit
