/*
 * Checks scan settings, forwards the public calls to Impl and drives the scan from times the
 * caller passes in; nothing here reads a clock. The caller asks nextCall() when something falls
 * due and then calls advance(), which lets a held press count or moves the highlight one step.
 * Steps go through show(), which adds them to history_ and sets due_ if the highlight runs by
 * itself.
 */
#include <halmoret/hostkit/scanner.h>

#include <string>

#include <halmoret/automation/error.h>
#include "hostkit/scanner_p.h"
#include "hostkit/settings_table_p.h"

namespace halmoret::hostkit {

namespace {

using automation::Error;

void requireRange(const char* name, std::int64_t value, std::int64_t low, std::int64_t high) {
  if (value < low || value > high)
    throw Error(automation::errc::InvalidCall, std::string(name) + " " + std::to_string(value) + " is out of range (" +
                                                   std::to_string(low) + " to " + std::to_string(high) + ")");
}

}  // namespace

// Stops at the first setting that fails. Impl's constructor runs this, so a scanner with refused
// settings is never built.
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
  // 0 turns back-out off. Otherwise a release between the two times chooses and a longer hold goes
  // back, so they must differ: with a hold of 500, 500 is refused and 501 passes.
  if (s.backOutMs != 0 && s.backOutMs <= s.holdMs)
    throw Error(automation::errc::InvalidCall, "back-out " + std::to_string(s.backOutMs) +
                                                   " is not longer than hold " + std::to_string(s.holdMs));
  if (s.backOutMs != 0 && s.pattern == ScanPattern::Inverse)
    throw Error(automation::errc::InvalidCall, "back-out: inverse scanning holds the switch to move");
}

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
  // Set before show(), which asks runs(): with two switches the first step gets no due time and
  // stays until the Move switch starts the scan.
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

// Does at most one thing a call, however late: if a step due at 5000 is shown at 5300 and lasts
// 1000, the next is due at 6300.
ScanOutput Scanner::Impl::advance(Millis now) {
  if (state_ == State::Idle) return {};
  for (const SwitchRole role : {SwitchRole::Select, SwitchRole::Move}) {
    const Press& press = presses_[index(role)];
    if (!press.down || press.decided) continue;
    // In a group a Select press past the hold time still waits: with hold 300 and back-out 1000, a
    // release after 600 chooses the item, and 1000 goes back to the groups.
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
    // The size is added first because the index is unsigned: of 10 items, 0 goes to 9.
    at.index = (at.index + sizeAt(at) - 1) % sizeAt(at);
    return show(at, now, ScanEvent::Shown);
  }
  // A first press on item 5 with two items to go back shows 5, 4, 3 and then 6.
  if (backtrackLeft_ == 0) {
    // No second press: the fast scan goes on after the item of the first.
    backtrackLeft_ = -1;
    at = backtrackFrom_;
  }
  bool wrapped = false;
  const Position next = following(at, wrapped);
  // A finished round of a group's keys does not set wrapped, so only top-level rounds count. With
  // 0 loops the scan never ends by itself, and an accepted press starts the count again.
  if (wrapped && settings_.loops > 0 && ++loopsDone_ >= settings_.loops) return clear(now);
  return show(next, now, ScanEvent::Shown);
}

// The earliest of the deadlines advance() acts on, so the two must be changed together. Empty
// means that time alone changes nothing.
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
  // Counted from when the step appeared, not from now: shown at 5000 and given 2000, it ends at
  // 7000. After a selection the due time stays, as it includes the delay after the selection.
  if (due_ && !history_.empty() && !restart_) due_ = history_.back().at + stepLength(history_.back().position);
}

std::optional<ScanStep> Scanner::Impl::highlighted() const {
  if (state_ == State::Idle || history_.empty()) return std::nullopt;
  return history_.back().step;
}

}  // namespace halmoret::hostkit
