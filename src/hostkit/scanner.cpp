#include <halmoret/hostkit/scanner.h>

#include <algorithm>
#include <string>

#include <halmoret/automation/error.h>
#include <halmoret/core/scan_vocabulary.h>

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
  requireRange("interval", s.intervalMs, MinIntervalMs, MaxIntervalMs);
  requireRange("first-item-pause", s.firstItemPauseMs, 0, 60000);
  requireRange("loops", s.loops, 0, 1000);
  requireRange("restart", static_cast<int>(s.restart), static_cast<int>(RestartAt::Start),
               static_cast<int>(RestartAt::Selected));
  requireRange("ignore-repeat", s.ignoreRepeatMs, 0, 5000);
  requireRange("hold", s.holdMs, 0, 10000);
  requireRange("delay-after-selection", s.delayAfterSelectionMs, 0, 60000);
}

Scanner::Scanner(ScanSettings settings) : settings_(settings) { checkSettings(settings_); }

ScanOutput Scanner::start(Millis now) {
  stop();
  state_ = State::Scanning;
  return show({}, now, ScanEvent::Shown);
}

void Scanner::stop() {
  state_ = State::Idle;
  history_.clear();
  due_.reset();
  restart_.reset();
  remaining_.reset();
  actedDuringPress_ = selectedDuringPress_ = false;
  loopsDone_ = 0;
  for (Press& press : presses_) press = {};
}

ScanOutput Scanner::advance(Millis now) {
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

ScanOutput Scanner::switchDown(SwitchRole role, Millis at, Millis now) {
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

ScanOutput Scanner::switchUp(SwitchRole role, Millis at, Millis now) {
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

std::optional<Millis> Scanner::nextCall() const {
  if (state_ == State::Idle) return std::nullopt;
  std::optional<Millis> next = due_;
  for (const Press& press : presses_) {
    if (!press.down || press.decided) continue;
    const Millis counts = press.downAt + settings_.holdMs;
    if (!next || counts < *next) next = counts;
  }
  return next;
}

void Scanner::setInterval(Millis intervalMs) {
  requireRange("interval", intervalMs, MinIntervalMs, MaxIntervalMs);
  settings_.intervalMs = intervalMs;
  if (due_ && !history_.empty() && !restart_) due_ = history_.back().at + stepLength(history_.back().position);
}

std::optional<ScanStep> Scanner::highlighted() const {
  if (state_ == State::Idle || history_.empty()) return std::nullopt;
  return history_.back().step;
}

ScanStep Scanner::stepAt(Position position) const {
  if (settings_.mode == ScanMode::RowColumn && !position.inGroup) return {scan::Groups[position.index], scan::Group};
  return {scan::ScannedKeys[position.index], scan::Item};
}

Scanner::Position Scanner::following(Position position, bool& wrapped) const {
  const bool groups = settings_.mode == ScanMode::RowColumn && !position.inGroup;
  const std::size_t size = groups ? scan::Groups.size() : scan::ScannedKeys.size();
  wrapped = false;
  if (position.index + 1 < size) return {position.inGroup, position.index + 1};
  if (position.inGroup) return {};  // a round of the group's keys without a press: back to the groups
  wrapped = true;
  return {};
}

ScanOutput Scanner::show(Position position, Millis now, ScanEvent event) {
  const ScanStep step = stepAt(position);
  history_.push_back({step, position, now});
  if (history_.size() > KeptSteps) history_.pop_front();
  const bool held = presses_[0].down || presses_[1].down;
  if (settings_.mode == ScanMode::Step || held) due_.reset();
  else due_ = now + stepLength(position);
  return {.show = step, .event = event};
}

ScanOutput Scanner::clear(Millis now) {
  history_.push_back({std::nullopt, history_.back().position, now});
  if (history_.size() > KeptSteps) history_.pop_front();
  due_.reset();
  state_ = State::Waiting;
  return {.show = ScanStep{scan::NoKey, scan::Item}, .event = ScanEvent::Stopped};
}

std::optional<std::size_t> Scanner::shownAt(Millis at) const {
  for (std::size_t i = history_.size(); i-- > 0;)
    if (history_[i].at <= at) return i;
  return std::nullopt;
}

Millis Scanner::stepLength(Position position) const {
  return settings_.intervalMs + (position.index == 0 ? settings_.firstItemPauseMs : 0);
}

Millis Scanner::guard() const { return std::min(settings_.ignoreRepeatMs, settings_.intervalMs / 2); }

// The press of `role` counts now: it acts on what was on screen when it went down.
ScanOutput Scanner::count(SwitchRole role, Millis now) {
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
