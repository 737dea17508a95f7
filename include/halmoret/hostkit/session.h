#pragma once
/// @file
/// A switch user's session for any host: one keyboard scanned by the
/// kit's Scanner on the application's event loop, the user's switch (Space
/// or Enter on the keyboard, read by forms::KeySwitch, or a device switch
/// from the settings; with two switches, in step scanning or the two-switch
/// pattern, Space is the Move switch), the carer's log with `scan-log` on
/// (hostkit/scan_log.h), the sentences and cues spoken (hostkit/speaker.h),
/// and a long hold that brings a closed keyboard back.
///
///   hostkit::Settings settings;
///   hostkit::loadSettings(hostkit::settingsPath(), settings);
///   hostkit::Session session(settings, {.sentence = [](const std::string& s) { show(s); }});
///   session.setKeyboard(automation::CreateObject(hostkit::keyboardProgId(settings.mode)).value());
///   return session.run();
///
/// Needs the Qt application (forms::Application) and the keyboard module
/// registered. Made, used and ended on the application's thread.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <halmoret/automation/object.h>
#include <halmoret/hostkit/device_switch.h>
#include <halmoret/hostkit/hostkit_export.h>
#include <halmoret/hostkit/scanner.h>
#include <halmoret/hostkit/settings.h>

namespace halmoret::hostkit {

/// The kinds of line a session has for the user.
enum class SessionLine {
  Status,   ///< what the scanning did: "scanning again", "interval 900 ms"
  Failure,  ///< a call to the keyboard that failed: "scan step failed: ..."
  Device,   ///< the switch device: missing, gone, back
  Speech,   ///< speech that cannot work, a service that stopped answering, a full queue
};

/// What speaks for a session instead of the kit's Speaker; an empty member says nothing.
struct SessionVoice {
  std::function<void(const std::string& sentence)> speak = {};  ///< a sentence, spoken in order
  std::function<void(const std::string& text)> cue = {};        ///< a key's caption, replacing a cue not yet spoken
};

/// What the host hears from a session, and how it is built.
struct SessionOptions {
  /// Each line for the user; none goes anywhere without it.
  std::function<void(SessionLine kind, const std::string& line)> report = {};
  /// Each sentence the keyboard sends, before it is spoken.
  std::function<void(const std::string& sentence)> sentence = {};
  /// Milliseconds on a monotonic clock; empty: the steady clock. Tests give a virtual one.
  std::function<Millis()> clock = {};
  /// Registers the kit's host components (HostKit) while the session lives.
  /// A host with components of its own says false and tells the session of
  /// sentences and of the keyboard's closing itself.
  bool components = true;
  /// The switch device; without it the settings' "switch-" settings say
  /// which (none: the switch is Space or Enter on the keyboard).
  std::optional<DeviceSwitchConfig> device = std::nullopt;
};

/// The keyboard's ProgID for `mode`: "Halmoret.Activate" for Activate, else "Halmoret.Scannable".
HALMORET_HOSTKIT_EXPORT const char* keyboardProgId(SessionMode mode);

/// A session (see the file's description).
class HALMORET_HOSTKIT_EXPORT Session {
 public:
  /// Takes the settings as they are now. Throws automation::Error 5 for
  /// scan settings out of range or a bad switch device configuration (the
  /// device is opened with the keyboard).
  explicit Session(const Settings& settings, SessionOptions options = {});
  /// Stops scanning, closes the device and releases the keyboard.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  /// Who speaks the sentences ("speak") and the cues ("speak-items"): by
  /// default, with either setting on, the kit's Speaker (hostkit/speaker.h)
  /// with the settings' cue voice; `voice` replaces it.
  void setVoice(SessionVoice voice);
  /// The keyboard, created by keyboardProgId(): colours it, starts scanning
  /// (or in Activate mode gives it the focus). Once only: error 5 again.
  void setKeyboard(automation::ObjectPtr keyboard);
  /// The keyboard given; throws automation::Error 5 before setKeyboard().
  automation::Object& keyboard();

  /// Runs the application's event loop until quit(); its exit code.
  int run();
  /// Makes run() return `code`.
  void quit(int code = 0);

  /// The keyboard sent a sentence (told by a host with its own components).
  void sentenceSent(const std::string& sentence);
  /// The keyboard's window was closed: scanning stops until bringBack() or a
  /// switch held for "recall-hold".
  void keyboardClosed();
  /// After keyboardClosed(): shows the keyboard again and scans on.
  void bringBack();
  /// A new scan interval during use (clamped to its range), said as a line.
  void setInterval(Millis intervalMs);

  /// What the scanner's timer does when it fires; for a virtual clock.
  void scanStep();
  /// The step on screen, if any.
  std::optional<ScanStep> highlighted() const;
  /// Whether it scans (false before the keyboard, while it is closed, in
  /// Directed and Activate modes).
  bool scanning() const;
  /// When the scanner next wants its timer, on the session's clock.
  std::optional<Millis> nextCall() const;
  /// The scanner's settings, with the interval as setInterval() left it.
  const ScanSettings& scanSettings() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace halmoret::hostkit
