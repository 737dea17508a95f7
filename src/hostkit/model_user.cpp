// The model switch user: a person's presses, drawn from a seeded generator,
// against the real scanner on its virtual clock.
#include <halmoret/hostkit/model_user.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <random>

#include <halmoret/core/scan_vocabulary.h>
#include <halmoret/hostkit/scan_log.h>

namespace halmoret::hostkit {

namespace {

namespace scan = core::scan;

// The generator is the standard's, defined to the bit, and the draws are
// made here, not by the library's distributions: a seed gives the same run
// on every system.
class Draws {
 public:
  explicit Draws(std::uint64_t seed) : engine_(seed) {}
  double uniform() { return static_cast<double>(engine_() >> 11) * 0x1.0p-53; }
  bool chance(double p) { return uniform() < p; }
  Millis between(Millis low, Millis high) { return low + static_cast<Millis>(uniform() * static_cast<double>(high - low)); }
  Millis logNormal(Millis median, double spread) {
    const double u1 = 1.0 - uniform(), u2 = uniform();
    const double normal = std::sqrt(-2.0 * std::log(u1)) * std::cos(2.0 * 3.14159265358979323846 * u2);
    return static_cast<Millis>(std::llround(static_cast<double>(median) * std::exp(spread * normal)));
  }

 private:
  std::mt19937_64 engine_;
};

struct Action {
  Millis at;
  SwitchRole role;
  bool down;
  bool hold = false;  // inverse: held until the key wanted comes
};

class Run {
 public:
  Run(const ScanSettings& settings, const ModelUser& user, std::uint64_t seed, int keys, ScanLog* log)
      : scanner_(settings), settings_(settings), user_(user), draws_(seed), log_(log) {
    for (int i = 0; i < keys; ++i)
      word_.push_back(scan::ScannedKeys[static_cast<std::size_t>(draws_.between(0, scan::ScannedKeys.size()))]);
    hold_ = std::max(user.holdMs, settings.holdMs + 50);
  }

  SimulationResult go() {
    const Millis limit = static_cast<Millis>(word_.size()) * 60000;
    handle(0, log_ ? log_->start(scanner_, 0) : scanner_.start(0));
    // Each turn handles one call; a run that stalls ends at the limit.
    for (long turn = 0; next_ < word_.size() && turn < 10'000'000; ++turn) {
      // What the scanner has due now goes first: the person sees it before deciding.
      if (const std::optional<Millis> due = scanner_.nextCall(); !due || *due > now_) decide(now_);
      const std::optional<Millis> call = scanner_.nextCall();
      if (!call && planned_.empty()) break;
      const bool acts = !planned_.empty() && (!call || planned_.front().at <= *call);
      now_ = std::max(now_, acts ? planned_.front().at : *call);
      if (now_ > limit) break;
      if (!acts) {
        handle(now_, log_ ? log_->advance(scanner_, now_) : scanner_.advance(now_));
        continue;
      }
      const Action action = planned_.front();
      planned_.erase(planned_.begin());
      if (down_[index(action.role)] == action.down) continue;  // planned before the switch changed otherwise
      down_[index(action.role)] = action.down;
      if (!action.down) lastUp_ = now_;
      if (action.role == SwitchRole::Select) {
        holding_ = action.down && action.hold;
        releasing_ = false;
      }
      if (action.down) ++result_.presses;
      if (action.down)
        handle(now_, log_ ? log_->switchDown(scanner_, action.role, now_, now_) : scanner_.switchDown(action.role, now_, now_));
      else
        handle(now_, log_ ? log_->switchUp(scanner_, action.role, now_, now_) : scanner_.switchUp(action.role, now_, now_));
    }
    result_.finished = next_ == word_.size();
    if (!result_.finished) result_.elapsedMs = now_;
    return result_;
  }

 private:
  static std::size_t index(SwitchRole role) { return role == SwitchRole::Select ? 0 : 1; }

  // What the person wants highlighted now: the key, or in row-column
  // scanning while the groups are scanned, its group.
  ScanStep wanted() const {
    if (settings_.mode == ScanMode::RowColumn && highlight_ && highlight_->nType == scan::Group)
      return {scan::KeyGroup, scan::Group};
    return {word_[next_], scan::Item};
  }
  bool onWanted() { return highlight_ == wanted() && !draws_.chance(user_.missChance); }
  Millis reaction() { return user_.reactionMedianMs > 0 ? draws_.logNormal(user_.reactionMedianMs, user_.reactionSpread) : 0; }

  void plan(Millis at, SwitchRole role, bool down, bool hold = false) {
    const Action action{at, role, down, hold};
    planned_.insert(std::upper_bound(planned_.begin(), planned_.end(), action,
                                     [](const Action& a, const Action& b) { return a.at < b.at; }),
                    action);
  }
  void press(Millis at, SwitchRole role) {
    plan(at, role, true);
    plan(at + hold_, role, false);
    if (draws_.chance(user_.tremorChance)) {
      const Millis again = at + hold_ + draws_.between(30, 200);
      plan(again, role, true);
      plan(again + draws_.between(30, 80), role, false);
    }
  }

  void handle(Millis now, const ScanOutput& out) {
    switch (out.event) {
      case ScanEvent::Repeat:
      case ScanEvent::TooSoon:
      case ScanEvent::TooShort:
      case ScanEvent::NothingShown:
      case ScanEvent::BackedOut: ++result_.wasted; break;
      case ScanEvent::Selected:
        if (out.select && out.select->ID == word_[next_]) {
          ++result_.selections;
          ++next_;
          result_.elapsedMs = now;
        } else {
          ++result_.wrong;
          ++result_.wasted;
        }
        break;
      case ScanEvent::Paused: running_ = false; break;
      case ScanEvent::Resumed:
        running_ = true;
        waiting_ = false;
        break;
      case ScanEvent::Stopped: waiting_ = true; break;
      default: break;
    }
    if (out.event == ScanEvent::Selected && settings_.pattern == ScanPattern::TwoSwitch) running_ = false;
    if (out.show) {
      highlight_ = *out.show == ScanStep{scan::NoKey, scan::Item} ? std::nullopt : std::optional(*out.show);
      if (holding_ && !releasing_ && (!highlight_ || onWanted())) {
        // Inverse: let go when the key wanted comes (or the scan stopped).
        releasing_ = true;
        plan(now + reaction(), SwitchRole::Select, false);
      }
    }
    if (holding_ && !releasing_ && out.event == ScanEvent::Repeat) {
      // Inverse: held, but the press was taken for a repeat and nothing moves.
      releasing_ = true;
      plan(now + reaction(), SwitchRole::Select, false);
    }
    if (out.show || out.event != ScanEvent::None) {
      ++seen_;
      seenAt_ = now;
    }
  }

  // Once the switches are up and nothing is planned, the person reacts to
  // what the screen shows, once for each change.
  void decide(Millis now) {
    if (down_[0] || down_[1]) return;
    if (!planned_.empty() || reacted_ == seen_ || next_ >= word_.size()) return;
    reacted_ = seen_;
    // A person reacts to what changed, and presses only after letting go.
    const Millis at = std::max(now + 1, std::max(seenAt_, lastUp_) + reaction());
    const bool paused = settings_.pattern == ScanPattern::TwoSwitch && !running_;
    if (waiting_) {
      press(at, SwitchRole::Select);
    } else if (settings_.mode == ScanMode::Step) {
      press(at, onWanted() ? SwitchRole::Select : SwitchRole::Move);
    } else if (settings_.pattern == ScanPattern::Inverse) {
      if (onWanted()) {
        press(at, SwitchRole::Select);
      } else {
        plan(at, SwitchRole::Select, true, true);
      }
    } else if (paused) {
      press(at, SwitchRole::Move);
    } else if (onWanted()) {
      press(at, SwitchRole::Select);
    }
  }

  Scanner scanner_;
  ScanSettings settings_;
  const ModelUser& user_;
  Draws draws_;
  ScanLog* log_;
  std::vector<std::int16_t> word_;
  std::size_t next_ = 0;
  Millis hold_ = 0;
  Millis now_ = 0;
  std::vector<Action> planned_;  // by time
  bool down_[2] = {false, false};
  std::optional<ScanStep> highlight_;
  long seen_ = 0, reacted_ = 0;  // changes on screen, and the last one reacted to
  Millis seenAt_ = 0, lastUp_ = 0;
  bool running_ = false;   // two-switch: started by the move switch
  bool waiting_ = false;   // the loops ran out
  bool holding_ = false;   // inverse: held for the scan to move
  bool releasing_ = false;
  SimulationResult result_;
};

}  // namespace

const std::vector<ModelUser>& modelUsers() {
  static const std::vector<ModelUser> users{
      {.name = "fast", .reactionMedianMs = 400, .reactionSpread = 0.25, .missChance = 0.01, .tremorChance = 0.0, .holdMs = 120},
      {.name = "typical", .reactionMedianMs = 650, .reactionSpread = 0.3, .missChance = 0.03, .tremorChance = 0.02, .holdMs = 180},
      {.name = "slow", .reactionMedianMs = 1100, .reactionSpread = 0.35, .missChance = 0.05, .tremorChance = 0.02, .holdMs = 300},
      {.name = "tremor", .reactionMedianMs = 700, .reactionSpread = 0.35, .missChance = 0.03, .tremorChance = 0.35, .holdMs = 150},
  };
  return users;
}

SimulationResult simulate(const ScanSettings& settings, const ModelUser& user, std::uint64_t seed, int keys,
                          ScanLog* log) {
  return Run(settings, user, seed, keys, log).go();
}

SimulationResult simulateRuns(const ScanSettings& settings, const ModelUser& user, std::uint64_t seed, int runs,
                              int keys) {
  SimulationResult sum;
  sum.finished = true;
  for (int i = 0; i < runs; ++i) {
    const SimulationResult r = simulate(settings, user, seed + static_cast<std::uint64_t>(i), keys);
    sum.selections += r.selections;
    sum.wrong += r.wrong;
    sum.presses += r.presses;
    sum.wasted += r.wasted;
    sum.elapsedMs += r.elapsedMs;
    sum.finished = sum.finished && r.finished;
  }
  return sum;
}

Millis bestInterval(const ScanSettings& settings, const ModelUser& user, std::uint64_t seed) {
  Millis best = 0;
  double bestRate = -1;
  for (Millis interval = 200; interval <= 4000; interval += 50) {
    ScanSettings s = settings;
    s.intervalMs = interval;
    const double rate = netPerMinute(simulateRuns(s, user, seed, 8, 40));
    if (rate > bestRate) bestRate = rate, best = interval;
  }
  return best;
}

}  // namespace halmoret::hostkit
