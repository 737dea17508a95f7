#include <halmoret/hostkit/scanner.h>

#include <algorithm>
#include <deque>
#include <string>

#include <halmoret/automation/error.h>
#include <halmoret/core/scan_vocabulary.h>
#include "hostkit/settings_table_p.h"

namespace halmoret::hostkit {

namespace {

using automation::Error;
namespace scan = core::scan;

// Enough to find the step under a press that arrives a few steps late.
constexpr std::size_t KeptSteps = 32;

void requireRange(const char* name, std::int64_t value, std::int64_t low, std::int64_t high) {
  if (value < low || value > high)
    throw Error(automation::errc::InvalidCall, std::string(name) + " " + std::to_string(value) + " is out of range (" +
                                                   std::to_string(low) + " to " + std::to_string(high) + ")");
}

std::size_t index(SwitchRole role) { return role == SwitchRole::Select ? 0 : 1; }

}  // namespace

void checkSettings(const ScanSettings& s) {
  requireRange("mode", static_cast<int>(s.mode), static_cast<int>(ScanMode::Item), static_cast<int>(ScanMode::Step));
  requireSettingRange(IntervalLimits, s.intervalMs);
  requireSettingRange(FirstItemPauseLimits, s.firstItemPauseMs);
  requireSettingRange(LoopsLimits, s.loops);
  requireRange("restart", static_cast<int>(s.restart), static_cast<int>(RestartAt::Start),
               static_cast<int>(RestartAt::Selected));
  requireSettingRange(IgnoreRepeatLimits, s.ignoreRepeatMs);
  requireSettingRange(HoldLimits, s.holdMs);
  requireSettingRange(DelayAfterSelectionLimits, s.delayAfterSelectionMs);
  // The scan patterns.
  requireRange("pattern", static_cast<int>(s.pattern), static_cast<int>(ScanPattern::Auto),
               static_cast<int>(ScanPattern::TwoSwitch));
  requireSettingRange(OverscanIntervalLimits, s.overscanIntervalMs);
  requireSettingRange(BacktrackLimits, s.backtrackItems);
  requireSettingRange(BackOutLimits, s.backOutMs);
  if (s.mode == ScanMode::Step && s.pattern != ScanPattern::Auto)
    throw Error(automation::errc::InvalidCall, "pattern: step scanning takes only the auto pattern");
  if (s.backOutMs != 0 && s.backOutMs <= s.holdMs)
    throw Error(automation::errc::InvalidCall, "back-out " + std::to_string(s.backOutMs) +
                                                   " is not longer than hold " + std::to_string(s.holdMs));
  if (s.backOutMs != 0 && s.pattern == ScanPattern::Inverse)
    throw Error(automation::errc::InvalidCall, "back-out: inverse scanning holds the switch to move");
}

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

Scanner::Scanner(ScanSettings settings) : impl_(std::make_unique<Impl>(settings)) {}
Scanner::Scanner(const Scanner& other) : impl_(std::make_unique<Impl>(*other.impl_)) {}
Scanner& Scanner::operator=(const Scanner& other) {
  *impl_ = *other.impl_;
  return *this;
}
Scanner::~Scanner() = default;

ScanOutput Scanner::start(Millis now) { return impl_->start(now); }
void Scanner::stop() { impl_->stop(); }
bool Scanner::scanning() const { return impl_->state_ != Impl::State::Idle; }
ScanOutput Scanner::advance(Millis now) { return impl_->advance(now); }
ScanOutput Scanner::switchDown(SwitchRole role, Millis at, Millis now) { return impl_->switchDown(role, at, now); }
ScanOutput Scanner::switchUp(SwitchRole role, Millis at, Millis now) { return impl_->switchUp(role, at, now); }
std::optional<Millis> Scanner::nextCall() const { return impl_->nextCall(); }
void Scanner::setInterval(Millis intervalMs) { impl_->setInterval(intervalMs); }
const ScanSettings& Scanner::settings() const { return impl_->settings_; }
std::optional<ScanStep> Scanner::highlighted() const { return impl_->highlighted(); }

ScanOutput Scanner::Impl::start(Millis now) {
  stop();
  state_ = State::Scanning;
  paused_ = is(ScanPattern::TwoSwitch);
  return show({}, now, ScanEvent::Shown);
}

void Scanner::Impl::stop() {
  state_ = State::Idle;
  history_.clear();
  due_.reset();
  restart_.reset();
  remaining_.reset();
  actedDuringPress_ = selectedDuringPress_ = false;
  loopsDone_ = 0;
  for (Press& press : presses_) press = {};
  moving_ = paused_ = false;
  backtrackLeft_ = -1;
}

ScanOutput Scanner::Impl::advance(Millis now) {
  if (state_ == State::Idle) return {};
  for (const SwitchRole role : {SwitchRole::Select, SwitchRole::Move}) {
    const Press& press = presses_[index(role)];
    if (!press.down || press.decided) continue;
    if (backsOut(role)) {
      if (now >= press.downAt + settings_.backOutMs) return backOut(role, now);
    } else if (now >= press.downAt + settings_.holdMs) {
      return count(role, now);
    }
  }
  if (!due_ || now < *due_) return {};
  if (restart_) {
    const Position position = *restart_;
    restart_.reset();
    return show(position, now, ScanEvent::Shown);
  }
  Position at = history_.back().position;
  if (backtrackLeft_ > 0) {
    // Overscan: one item back, at the slower interval.
    --backtrackLeft_;
    at.index = (at.index + sizeAt(at) - 1) % sizeAt(at);
    return show(at, now, ScanEvent::Shown);
  }
  if (backtrackLeft_ == 0) {
    // No second press: the fast scan goes on after the item of the first.
    backtrackLeft_ = -1;
    at = backtrackFrom_;
  }
  bool wrapped = false;
  const Position next = following(at, wrapped);
  if (wrapped && settings_.loops > 0 && ++loopsDone_ >= settings_.loops) return clear(now);
  return show(next, now, ScanEvent::Shown);
}

ScanOutput Scanner::Impl::switchDown(SwitchRole role, Millis at, Millis now) {
  at = std::min(at, now);
  Press& press = presses_[index(role)];
  if (press.down) return {};  // a key's auto-repeat
  press.down = true;
  press.decided = false;
  press.holds = false;
  press.downAt = at;
  if (state_ == State::Idle) {
    press.decided = true;
    return {.event = ScanEvent::NothingShown};
  }
  if (role == SwitchRole::Move && settings_.mode != ScanMode::Step && !is(ScanPattern::TwoSwitch)) {
    press.decided = true;
    return {};
  }
  // Within the time of the last accepted press, or of the last release (a
  // bounce as the switch opens, or a repeat the window system does not mark).
  const auto recent = [&](const std::optional<Millis>& t) { return t && at - *t < settings_.ignoreRepeatMs; };
  if (recent(press.lastAccepted) || recent(press.lastUp)) {
    press.decided = true;
    return {.event = ScanEvent::Repeat};
  }
  // While the switch is held the highlight stays (in Inverse it moves once
  // the press counts). A press ignored above holds nothing: a bounce still
  // down when a step comes must not leave the scan without its next step.
  press.holds = true;
  if (due_ && !is(ScanPattern::Inverse)) {
    remaining_ = std::clamp<Millis>(*due_ - at, 0, stepLength(history_.back().position));
    due_.reset();
  }
  if (settings_.holdMs == 0 && !backsOut(role)) return count(role, now);
  return {};
}

ScanOutput Scanner::Impl::switchUp(SwitchRole role, Millis at, Millis now) {
  at = std::min(at, now);
  Press& press = presses_[index(role)];
  if (!press.down) return {};
  ScanOutput out;
  if (!press.decided) {
    if (backsOut(role) && at - press.downAt >= settings_.backOutMs) {
      out = backOut(role, now);  // held that long while nobody called advance()
    } else if (at - press.downAt >= settings_.holdMs) {
      out = count(role, now);  // the press counted while nobody called advance()
    } else {
      press.decided = true;
      out.event = ScanEvent::TooShort;
    }
  }
  press.down = false;
  press.lastUp = at;
  if (moving_ && role == SwitchRole::Select) {
    // Inverse: the release chooses what is on screen, by its own time.
    moving_ = false;
    due_.reset();
    if (state_ == State::Scanning) {
      out = chooseAt(at, now, false);
      if (out.event == ScanEvent::Selected || out.event == ScanEvent::GroupChosen) press.lastAccepted = at;
    }
  }
  if (held() || state_ != State::Scanning || settings_.mode == ScanMode::Step || due_) return out;
  if (actedDuringPress_ && (runs() || restart_)) {
    // Each step after a press gets a whole interval from the release.
    due_ = at + (is(ScanPattern::Inverse) ? 0 : stepLength(history_.back().position)) +
           (selectedDuringPress_ ? settings_.delayAfterSelectionMs : 0);
  } else if (remaining_ && runs()) {
    due_ = at + *remaining_;
  }
  remaining_.reset();
  actedDuringPress_ = selectedDuringPress_ = false;
  return out;
}

std::optional<Millis> Scanner::Impl::nextCall() const {
  if (state_ == State::Idle) return std::nullopt;
  std::optional<Millis> next = due_;
  for (const SwitchRole role : {SwitchRole::Select, SwitchRole::Move}) {
    const Press& press = presses_[index(role)];
    if (!press.down || press.decided) continue;
    const Millis counts = press.downAt + (backsOut(role) ? settings_.backOutMs : settings_.holdMs);
    if (!next || counts < *next) next = counts;
  }
  return next;
}

void Scanner::Impl::setInterval(Millis intervalMs) {
  requireSettingRange(IntervalLimits, intervalMs);
  settings_.intervalMs = intervalMs;
  if (due_ && !history_.empty() && !restart_) due_ = history_.back().at + stepLength(history_.back().position);
}

std::optional<ScanStep> Scanner::Impl::highlighted() const {
  if (state_ == State::Idle || history_.empty()) return std::nullopt;
  return history_.back().step;
}

// Whether the highlight moves by itself now.
bool Scanner::Impl::runs() const {
  if (settings_.mode == ScanMode::Step) return false;
  if (is(ScanPattern::Inverse)) return moving_;
  if (is(ScanPattern::TwoSwitch) && paused_) return false;
  return !held();
}

// Whether a Select press now waits for its release or for the back-out time.
bool Scanner::Impl::backsOut(SwitchRole role) const {
  return role == SwitchRole::Select && settings_.backOutMs > 0 && state_ == State::Scanning && !history_.empty() &&
         history_.back().position.inGroup;
}

ScanStep Scanner::Impl::stepAt(Position position) const {
  if (settings_.mode == ScanMode::RowColumn && !position.inGroup) return {scan::Groups[position.index], scan::Group};
  return {scan::ScannedKeys[position.index], scan::Item};
}

std::size_t Scanner::Impl::sizeAt(Position position) const {
  const bool groups = settings_.mode == ScanMode::RowColumn && !position.inGroup;
  return groups ? scan::Groups.size() : scan::ScannedKeys.size();
}

Scanner::Impl::Position Scanner::Impl::following(Position position, bool& wrapped) const {
  wrapped = false;
  if (position.index + 1 < sizeAt(position)) return {position.inGroup, position.index + 1};
  if (position.inGroup) return {};  // a round of the group's keys without a press: back to the groups
  wrapped = true;
  return {};
}

ScanOutput Scanner::Impl::show(Position position, Millis now, ScanEvent event) {
  const ScanStep step = stepAt(position);
  remember({step, position, now});
  if (runs()) due_ = now + stepLength(position);
  else due_.reset();
  return {.show = step, .event = event};
}

ScanOutput Scanner::Impl::clear(Millis now) {
  remember({std::nullopt, history_.back().position, now});
  due_.reset();
  moving_ = false;
  backtrackLeft_ = -1;
  state_ = State::Waiting;
  return {.show = ScanStep{scan::NoKey, scan::Item}, .event = ScanEvent::Stopped};
}

void Scanner::Impl::remember(const Shown& shown) {
  history_.push_back(shown);
  if (history_.size() > KeptSteps) history_.pop_front();
}

// The step on the screen at `at`: one sent less than the screen's latency
// before had not reached it yet, the user saw the one before.
std::optional<std::size_t> Scanner::Impl::shownAt(Millis at, bool skipGuard) const {
  std::optional<std::size_t> index;
  for (std::size_t i = history_.size(); i-- > 0;)
    if (history_[i].at <= at) {
      index = i;
      break;
    }
  const Millis g = skipGuard ? ScreenLatencyMs : guard();
  if (index && *index > 0 && at - history_[*index].at < std::min(ScreenLatencyMs, g) &&
      settings_.mode != ScanMode::Step && history_[*index].at - history_[*index - 1].at >= g)
    --*index;
  return index;
}

Millis Scanner::Impl::stepLength(Position position) const {
  if (is(ScanPattern::Overscan) && backtrackLeft_ < 0) return settings_.overscanIntervalMs;
  return settings_.intervalMs + (position.index == 0 && backtrackLeft_ < 0 ? settings_.firstItemPauseMs : 0);
}

Millis Scanner::Impl::guard() const { return std::min(settings_.ignoreRepeatMs, settings_.intervalMs / 2); }

void Scanner::Impl::accept(Press& press) {
  press.lastAccepted = press.downAt;
  actedDuringPress_ = true;
  loopsDone_ = 0;
}

// The press of `role` counts now: it acts on what was on screen when it went down.
ScanOutput Scanner::Impl::count(SwitchRole role, Millis now) {
  Press& press = presses_[index(role)];
  press.decided = true;
  if (state_ == State::Waiting) {
    accept(press);
    state_ = State::Scanning;
    paused_ = false;
    return show({}, now, ScanEvent::Resumed);
  }
  if (role == SwitchRole::Move && is(ScanPattern::TwoSwitch)) {
    accept(press);
    paused_ = !paused_;
    if (paused_) return {.event = ScanEvent::Paused};
    return {.show = history_.back().step, .event = ScanEvent::Resumed};
  }
  if (role == SwitchRole::Move) {
    accept(press);
    bool wrapped = false;
    return show(following(history_.back().position, wrapped), now, ScanEvent::Shown);
  }
  if (is(ScanPattern::Inverse)) {
    // The highlight moves while the switch stays down; the release chooses.
    accept(press);
    moving_ = true;
    due_ = press.downAt + settings_.holdMs + stepLength(history_.back().position);
    return {};
  }
  const bool backtrack = is(ScanPattern::Overscan) && backtrackLeft_ < 0;
  ScanOutput out = chooseAt(press.downAt, now, backtrack);
  if (out.event == ScanEvent::Selected || out.event == ScanEvent::GroupChosen || out.event == ScanEvent::Backtrack)
    accept(press);
  return out;
}

// Chooses the step on screen at `at`: selects the item, chooses the group,
// or (Overscan's first press) goes back over the items before it.
ScanOutput Scanner::Impl::chooseAt(Millis at, Millis now, bool backtrack) {
  const std::optional<std::size_t> index = shownAt(at, backtrack);
  const Shown* shown = index ? &history_[*index] : nullptr;
  if (!shown || !shown->step) return {.event = ScanEvent::NothingShown};
  const Shown target = *shown;
  if (backtrack) {
    backtrackLeft_ = settings_.backtrackItems;
    backtrackFrom_ = target.position;
    return show(target.position, now, ScanEvent::Backtrack);
  }
  if (at - target.at < guard()) return {.event = ScanEvent::TooSoon};
  backtrackLeft_ = -1;
  if (target.step->nType == scan::Group) return show({.inGroup = true, .index = 0}, now, ScanEvent::GroupChosen);

  ScanOutput out{.select = target.step, .event = ScanEvent::Selected};
  if (history_.back().step != target.step) {
    // The screen moved on after the press: the selected item comes back.
    remember({target.step, target.position, now});
    out.show = target.step;
  }
  selectedDuringPress_ = true;
  if (is(ScanPattern::TwoSwitch)) paused_ = true;
  if (settings_.mode != ScanMode::Step) restart_ = settings_.restart == RestartAt::Start ? Position{} : target.position;
  return out;
}

// A Select press held for the back-out time in a group: back to the groups.
ScanOutput Scanner::Impl::backOut(SwitchRole role, Millis now) {
  Press& press = presses_[index(role)];
  press.decided = true;
  accept(press);
  backtrackLeft_ = -1;
  return show({}, now, ScanEvent::BackedOut);
}

}  // namespace halmoret::hostkit
