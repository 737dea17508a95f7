#pragma once
/// @file
/// A switch scanner for any host, driven by the host's own clock. The host
/// tells it the time and the switch's presses and releases, each with the
/// moment it happened; the scanner answers with the scan step to show
/// (`clsLindquay.Timer(ID, CLSID, nType)`), the item to select, and when it
/// wants to be called next. It owns no timer and no thread, so it runs the
/// same on a virtual clock.
///
///   hostkit::Scanner scanner({.mode = hostkit::ScanMode::RowColumn});
///   act(scanner.start(now()));
///   // whenever scanner.nextCall() comes:      act(scanner.advance(now()));
///   // on the switch going down at time t:    act(scanner.switchDown(hostkit::SwitchRole::Select, t, now()));
///   // and up:                                act(scanner.switchUp(hostkit::SwitchRole::Select, t, now()));
///
/// A press selects what was on screen when the switch went down, by the
/// press's own time, never a step shown after it. One thread: the scanner is
/// called from one thread at a time and calls nothing itself.

#include <cstdint>
#include <memory>
#include <optional>

#include <halmoret/hostkit/hostkit_export.h>
#include <halmoret/hostkit/setting_limits.h>

namespace halmoret::hostkit {

/// Milliseconds on the host's monotonic clock; any origin, never going back.
using Millis = std::int64_t;

/// The shortest scan interval, in ms.
inline constexpr Millis MinIntervalMs = IntervalLimits.low;
/// The longest scan interval, in ms.
inline constexpr Millis MaxIntervalMs = IntervalLimits.high;
/// The scan interval by default, in ms.
inline constexpr Millis DefaultIntervalMs = IntervalLimits.fallback;

/// A step reaches the screen up to this long after the host is told to send
/// it; a press that soon after a step selects the item before it, which the
/// screen still showed (in the auto-scan modes).
inline constexpr Millis ScreenLatencyMs = 20;

/// How the highlight moves over the keys.
enum class ScanMode {
  Item,       ///< the keys one at a time, on the interval
  RowColumn,  ///< the group, then (after a press) its keys; a round of keys without a press goes back
  Step,       ///< no timer: the Move switch steps to the next key, the Select switch selects
};

/// How the switch drives the scan in the auto-scan modes (Item and
/// RowColumn); Step scanning takes only Auto.
enum class ScanPattern {
  Auto,       ///< the highlight moves on the interval; a press selects
  Inverse,    ///< the highlight moves only while the Select switch is held; the release selects
  Overscan,   ///< fast (`overscanIntervalMs`); a press steps back over `backtrackItems` at the interval, a second selects
  TwoSwitch,  ///< the Move switch starts and stops the scan (stopped at first), the Select switch selects
};

/// Where scanning goes on after a selection.
enum class RestartAt {
  Start,     ///< the first item of a new round (the group, in row-column scanning)
  Selected,  ///< the selected item, shown again for a whole interval
};

/// Which switch an event is from: the one that selects, or in step scanning
/// the one that moves the highlight (in the other modes it does nothing).
enum class SwitchRole { Select, Move };

/// The settings, named as switch users know them. Every time is in ms; each
/// range and default is in hostkit/setting_limits.h.
struct ScanSettings {
  ScanMode mode = ScanMode::Item;                    ///< how it scans; Item by default
  Millis intervalMs = IntervalLimits.fallback;       ///< each step stays this long
  Millis firstItemPauseMs = FirstItemPauseLimits.fallback;  ///< added to the first step of each round
  int loops = static_cast<int>(LoopsLimits.fallback);  ///< rounds without a press before scanning stops; 0: never
  RestartAt restart = RestartAt::Start;  ///< where scanning goes on after a selection (not in Step mode); Start by default
  /// A press within this time of the last accepted press or of the last
  /// release of the same switch does nothing, and an item on screen for less
  /// than this (at most half the interval) cannot be selected.
  Millis ignoreRepeatMs = IgnoreRepeatLimits.fallback;
  Millis holdMs = HoldLimits.fallback;                               ///< a press counts once held this long; 0: at once
  Millis delayAfterSelectionMs = DelayAfterSelectionLimits.fallback;  ///< added to the step after a selection

  // The scan patterns.
  ScanPattern pattern = ScanPattern::Auto;  ///< how the switch drives the scan; Auto by default
  Millis overscanIntervalMs = OverscanIntervalLimits.fallback;  ///< Overscan: each step of the fast scan
  int backtrackItems = static_cast<int>(BacktrackLimits.fallback);  ///< Overscan: items stepped back over after the first press
  /// In a chosen group, a Select press held this long goes back to the
  /// groups instead of selecting (the press then counts at its release); 0:
  /// never (else above `holdMs`; not with Inverse).
  Millis backOutMs = BackOutLimits.fallback;
};

/// Throws automation::Error 5 naming the first setting out of its range.
HALMORET_HOSTKIT_EXPORT void checkSettings(const ScanSettings& settings);

/// One call of `clsLindquay.Timer(ID, CLSID, nType)`, with the names the
/// contract gives; `core::scan` (halmoret/core/scan_vocabulary.h) holds the
/// values. `{core::scan::NoKey, core::scan::Item}` clears the highlight.
struct ScanStep {
  std::int16_t ID = 0;     ///< the key number (`core::scan::ScannedKeys`) or group number (`core::scan::Groups`)
  std::int16_t nType = 0;  ///< what `ID` names: `core::scan::Item` (a key) or `core::scan::Group`
  /// Equal when both `ID` and `nType` are.
  friend bool operator==(const ScanStep&, const ScanStep&) = default;
};

/// Why the scanner answered as it did.
enum class ScanEvent {
  None,           ///< nothing changed
  Shown,          ///< a step is due: `show`
  GroupChosen,    ///< the press chose the group; `show` is its first key
  Selected,       ///< `select` is the item chosen
  Stopped,        ///< the loops ran out; `show` clears the highlight; a press starts again
  Resumed,        ///< a press after Stopped, or TwoSwitch's Move press: scanning starts again, nothing is selected
  Repeat,         ///< a press within the ignore-repeat time: ignored
  TooSoon,        ///< the item was on screen for less than the ignore-repeat time: ignored
  NothingShown,   ///< nothing was highlighted at the press: ignored
  TooShort,       ///< released before the hold duration: ignored
  BackedOut,      ///< a press held for `backOutMs` in a group: `show` is the first group again
  Backtrack,      ///< Overscan's first press: `show` is the item at the press, then the scan steps back slowly
  Paused,         ///< TwoSwitch: the Move switch stopped the scan; the highlight stays (Resumed starts it)
};

/// What the host does now: first show `show`, then deliver a selection to
/// `select` (the item that was on screen at the press; `show` then is that
/// item again when the screen had moved on).
struct ScanOutput {
  std::optional<ScanStep> show = std::nullopt;    ///< the step to send first, if any
  std::optional<ScanStep> select = std::nullopt;  ///< the item to deliver a selection to, if any
  ScanEvent event = ScanEvent::None;              ///< why: what happened in this call
};

/// The scanner's state: what is on screen, when, and the switches held.
/// A value: a copy scans on by itself from the same state, and moving
/// copies, so a scanner moved from goes on as before.
class HALMORET_HOSTKIT_EXPORT Scanner {
 public:
  /// Throws automation::Error 5 for settings out of range (checkSettings).
  explicit Scanner(ScanSettings settings);
  /// A scanner in the same state as `other`.
  Scanner(const Scanner& other);
  /// Takes on the state of `other`.
  Scanner& operator=(const Scanner& other);
  /// Frees the scanner's state.
  ~Scanner();

  /// Starts scanning from the first item, shown at once; again after stop().
  ScanOutput start(Millis now);
  /// Stops scanning (the keyboard was hidden, say): presses do nothing and
  /// no call is wanted until start().
  void stop();
  /// False before start() and after stop(); true while it scans or waits
  /// (the loops ran out) for a press.
  bool scanning() const;

  /// Time passed: the step that is due, if any, or a held press that now counts.
  ScanOutput advance(Millis now);
  /// The switch went down at `at` (the event's time; `now` is the time of
  /// the call, `at` after it counts as `now`). A second down without an up
  /// (a key's auto-repeat) does nothing.
  ScanOutput switchDown(SwitchRole role, Millis at, Millis now);
  /// The switch went up at `at` (times as in switchDown()); an up without a
  /// down does nothing. A press released before `holdMs` is TooShort. In the
  /// auto-scan modes, once no switch is held, the scan goes on: a whole step
  /// (plus `delayAfterSelectionMs` after a selection) from the release when
  /// the press counted, else the rest of the step the press paused. In
  /// Inverse scanning the release of a counted press chooses what was on
  /// screen at `at`, as a press does in the other patterns.
  ScanOutput switchUp(SwitchRole role, Millis at, Millis now);

  /// When advance() wants to be called, if at all.
  std::optional<Millis> nextCall() const;

  /// A new speed during use; the step on screen ends `intervalMs` after it
  /// was shown. Throws automation::Error 5 out of range.
  void setInterval(Millis intervalMs);
  /// The settings, with the interval as setInterval() left it.
  const ScanSettings& settings() const;
  /// The step on screen, if any.
  std::optional<ScanStep> highlighted() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace halmoret::hostkit
