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

  ScanStep stepAt(Position position) const;
  Position following(Position position, bool& wrapped) const;
  ScanOutput show(Position position, Millis now, ScanEvent event);
  ScanOutput clear(Millis now);
  std::optional<std::size_t> shownAt(Millis at) const;  // index in history_
  Millis stepLength(Position position) const;
  Millis guard() const;
  ScanOutput count(SwitchRole role, Millis now);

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
}

ScanOutput Scanner::Impl::advance(Millis now) {
  if (state_ == State::Idle) return {};
  for (const SwitchRole role : {SwitchRole::Select, SwitchRole::Move}) {
    const Press& press = presses_[index(role)];
    if (press.down && !press.decided && now >= press.downAt + settings_.holdMs) return count(role, now);
  }
  if (!due_ || now < *due_) return {};
  if (restart_) {
    const Position position = *restart_;
    restart_.reset();
    return show(position, now, ScanEvent::Shown);
  }
  bool wrapped = false;
  const Position next = following(history_.back().position, wrapped);
  if (wrapped && settings_.loops > 0 && ++loopsDone_ >= settings_.loops) return clear(now);
  return show(next, now, ScanEvent::Shown);
}

ScanOutput Scanner::Impl::switchDown(SwitchRole role, Millis at, Millis now) {
  at = std::min(at, now);
  Press& press = presses_[index(role)];
  if (press.down) return {};  // a key's auto-repeat
  press.down = true;
  press.decided = false;
  press.downAt = at;
  if (state_ == State::Idle) {
    press.decided = true;
    return {.event = ScanEvent::NothingShown};
  }
  if (role == SwitchRole::Move && settings_.mode != ScanMode::Step) {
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
  // While the switch is held the highlight stays.
  if (due_) {
    remaining_ = std::clamp<Millis>(*due_ - at, 0, stepLength(history_.back().position));
    due_.reset();
  }
  if (settings_.holdMs == 0) return count(role, now);
  return {};
}

ScanOutput Scanner::Impl::switchUp(SwitchRole role, Millis at, Millis now) {
  at = std::min(at, now);
  Press& press = presses_[index(role)];
  if (!press.down) return {};
  ScanOutput out;
  if (!press.decided) {
    if (at - press.downAt >= settings_.holdMs) {
      out = count(role, now);  // the press counted while nobody called advance()
    } else {
      press.decided = true;
      out.event = ScanEvent::TooShort;
    }
  }
  press.down = false;
  press.lastUp = at;
  const bool held = presses_[0].down || presses_[1].down;
  if (held || state_ != State::Scanning || settings_.mode == ScanMode::Step || due_) return out;
  if (actedDuringPress_) {
    // Each step after a press gets a whole interval from the release.
    due_ = at + stepLength(history_.back().position) + (selectedDuringPress_ ? settings_.delayAfterSelectionMs : 0);
  } else if (remaining_) {
    due_ = at + *remaining_;
  }
  remaining_.reset();
  actedDuringPress_ = selectedDuringPress_ = false;
  return out;
}

std::optional<Millis> Scanner::Impl::nextCall() const {
  if (state_ == State::Idle) return std::nullopt;
  std::optional<Millis> next = due_;
  for (const Press& press : presses_) {
    if (!press.down || press.decided) continue;
    const Millis counts = press.downAt + settings_.holdMs;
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

ScanStep Scanner::Impl::stepAt(Position position) const {
  if (settings_.mode == ScanMode::RowColumn && !position.inGroup) return {scan::Groups[position.index], scan::Group};
  return {scan::ScannedKeys[position.index], scan::Item};
}

Scanner::Impl::Position Scanner::Impl::following(Position position, bool& wrapped) const {
  const bool groups = settings_.mode == ScanMode::RowColumn && !position.inGroup;
  const std::size_t size = groups ? scan::Groups.size() : scan::ScannedKeys.size();
  wrapped = false;
  if (position.index + 1 < size) return {position.inGroup, position.index + 1};
  if (position.inGroup) return {};  // a round of the group's keys without a press: back to the groups
  wrapped = true;
  return {};
}

ScanOutput Scanner::Impl::show(Position position, Millis now, ScanEvent event) {
  const ScanStep step = stepAt(position);
  history_.push_back({step, position, now});
  if (history_.size() > KeptSteps) history_.pop_front();
  const bool held = presses_[0].down || presses_[1].down;
  if (settings_.mode == ScanMode::Step || held) due_.reset();
  else due_ = now + stepLength(position);
  return {.show = step, .event = event};
}

ScanOutput Scanner::Impl::clear(Millis now) {
  history_.push_back({std::nullopt, history_.back().position, now});
  if (history_.size() > KeptSteps) history_.pop_front();
  due_.reset();
  state_ = State::Waiting;
  return {.show = ScanStep{scan::NoKey, scan::Item}, .event = ScanEvent::Stopped};
}

std::optional<std::size_t> Scanner::Impl::shownAt(Millis at) const {
  for (std::size_t i = history_.size(); i-- > 0;)
    if (history_[i].at <= at) return i;
  return std::nullopt;
}

Millis Scanner::Impl::stepLength(Position position) const {
  return settings_.intervalMs + (position.index == 0 ? settings_.firstItemPauseMs : 0);
}

Millis Scanner::Impl::guard() const { return std::min(settings_.ignoreRepeatMs, settings_.intervalMs / 2); }

// The press of `role` counts now: it acts on what was on screen when it went down.
ScanOutput Scanner::Impl::count(SwitchRole role, Millis now) {
  Press& press = presses_[index(role)];
  press.decided = true;
  const Millis at = press.downAt;
  auto accept = [&] {
    press.lastAccepted = at;
    actedDuringPress_ = true;
    loopsDone_ = 0;
  };
  if (state_ == State::Waiting) {
    accept();
    state_ = State::Scanning;
    return show({}, now, ScanEvent::Resumed);
  }
  if (role == SwitchRole::Move) {
    accept();
    bool wrapped = false;
    return show(following(history_.back().position, wrapped), now, ScanEvent::Shown);
  }
  std::optional<std::size_t> index = shownAt(at);
  if (index && *index > 0 && at - history_[*index].at < std::min(ScreenLatencyMs, guard()) &&
      settings_.mode != ScanMode::Step && history_[*index].at - history_[*index - 1].at >= guard()) {
    // The step had only just been sent and was not on the screen yet: the
    // user pressed on what came before.
    --*index;
  }
  const Shown* shown = index ? &history_[*index] : nullptr;
  if (!shown || !shown->step) return {.event = ScanEvent::NothingShown};
  if (at - shown->at < guard()) return {.event = ScanEvent::TooSoon};
  accept();
  if (shown->step->nType == scan::Group) return show({.inGroup = true, .index = 0}, now, ScanEvent::GroupChosen);

  const Shown target = *shown;
  ScanOutput out{.select = target.step, .event = ScanEvent::Selected};
  if (history_.back().step != target.step) {
    // The screen moved on after the press: the selected item comes back.
    history_.push_back({target.step, target.position, now});
    if (history_.size() > KeptSteps) history_.pop_front();
    out.show = target.step;
  }
  selectedDuringPress_ = true;
  if (settings_.mode != ScanMode::Step) restart_ = settings_.restart == RestartAt::Start ? Position{} : target.position;
  return out;
}

}  // namespace halmoret::hostkit
