#pragma once
// Inside the scanner: the state its three sources share. scanner.cpp holds
// the public face, the settings check, start, stop and the timer;
// scanner_switches.cpp a switch's presses and what they act on;
// scanner_steps.cpp the steps, their order, lengths and history.

#include <cstddef>
#include <deque>
#include <optional>

#include <halmoret/hostkit/scanner.h>

namespace halmoret::hostkit {

// Hidden, with everything it holds: only the scanner's own members are
// exported, never its helpers nor the standard library's code for its state.
struct HALMORET_HOSTKIT_NO_EXPORT Scanner::Impl {
  enum class State { Idle, Scanning, Waiting };
  struct Position {
    bool inGroup = false;  // row-column: scanning the group's keys
    std::size_t index = 0;
  };
  struct Shown {
    std::optional<ScanStep> step;  // nothing: the highlight cleared
    Position position;
    Millis at;
  };
  struct Press {
    bool down = false;
    bool decided = false;  // counted, or ignored, already
    bool holds = false;    // holds the highlight while down: not ignored at once
    Millis downAt = 0;
    std::optional<Millis> lastAccepted;
    std::optional<Millis> lastUp;
  };

  explicit Impl(const ScanSettings& settings) : settings_(settings) { checkSettings(settings_); }

  ScanOutput start(Millis now);
  void stop();
  ScanOutput advance(Millis now);
  ScanOutput switchDown(SwitchRole role, Millis at, Millis now);
  ScanOutput switchUp(SwitchRole role, Millis at, Millis now);
  std::optional<Millis> nextCall() const;
  void setInterval(Millis intervalMs);
  std::optional<ScanStep> highlighted() const;

  bool is(ScanPattern pattern) const { return settings_.pattern == pattern; }
  bool held() const { return (presses_[0].down && presses_[0].holds) || (presses_[1].down && presses_[1].holds); }
  bool runs() const;
  bool backsOut(SwitchRole role) const;
  ScanStep stepAt(Position position) const;
  std::size_t sizeAt(Position position) const;
  Position following(Position position, bool& wrapped) const;
  ScanOutput show(Position position, Millis now, ScanEvent event);
  ScanOutput clear(Millis now);
  void remember(const Shown& shown);
  std::optional<std::size_t> shownAt(Millis at, bool skipGuard) const;  // index in history_
  Millis stepLength(Position position) const;
  Millis guard() const;
  ScanOutput count(SwitchRole role, Millis now);
  ScanOutput chooseAt(Millis at, Millis now, bool backtrack);
  ScanOutput backOut(SwitchRole role, Millis now);
  void accept(Press& press);

  // The slot of `role` in presses_.
  static std::size_t index(SwitchRole role) { return role == SwitchRole::Select ? 0 : 1; }

  ScanSettings settings_;
  State state_ = State::Idle;
  std::deque<Shown> history_;        // the latest steps, newest last
  std::optional<Millis> due_;        // the next step
  std::optional<Position> restart_;  // the next step's position, when not the following one
  std::optional<Millis> remaining_;  // of the step paused by a press
  bool actedDuringPress_ = false;    // a press counted since every switch was last up
  bool selectedDuringPress_ = false;
  int loopsDone_ = 0;
  Press presses_[2];
  bool moving_ = false;     // Inverse: the Select press counted and is held
  int backtrackLeft_ = -1;  // Overscan: the steps back still to show; -1: the fast scan
  Position backtrackFrom_;  // Overscan: the item at the first press
  bool paused_ = false;     // TwoSwitch: stopped by the Move switch
};

}  // namespace halmoret::hostkit
