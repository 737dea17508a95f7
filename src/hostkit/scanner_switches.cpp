// The scanner's switches: when a press is ignored, held, counted or backs
// out, and what a counted press acts on (the step on screen when it went down).

#include <algorithm>

#include <halmoret/core/scan_vocabulary.h>
#include "hostkit/scanner_p.h"

namespace halmoret::hostkit {

namespace scan = core::scan;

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

// Whether a Select press now waits for its release or for the back-out time.
bool Scanner::Impl::backsOut(SwitchRole role) const {
  return role == SwitchRole::Select && settings_.backOutMs > 0 && state_ == State::Scanning && !history_.empty() &&
         history_.back().position.inGroup;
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
