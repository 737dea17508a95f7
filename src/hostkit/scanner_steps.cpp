// The scanner's steps: what each position shows, the order and length of
// the steps, and the history of what was shown.

#include <halmoret/core/scan_vocabulary.h>
#include "hostkit/scanner_p.h"

namespace halmoret::hostkit {

namespace {

namespace scan = core::scan;

// Enough to find the step under a press that arrives a few steps late.
constexpr std::size_t KeptSteps = 32;

}  // namespace

// Whether the highlight moves by itself now.
bool Scanner::Impl::runs() const {
  if (settings_.mode == ScanMode::Step) return false;
  if (is(ScanPattern::Inverse)) return moving_;
  if (is(ScanPattern::TwoSwitch) && paused_) return false;
  return !held();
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

Millis Scanner::Impl::stepLength(Position position) const {
  if (is(ScanPattern::Overscan) && backtrackLeft_ < 0) return settings_.overscanIntervalMs;
  return settings_.intervalMs + (position.index == 0 && backtrackLeft_ < 0 ? settings_.firstItemPauseMs : 0);
}

}  // namespace halmoret::hostkit
