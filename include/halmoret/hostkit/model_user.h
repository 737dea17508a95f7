#pragma once
/// @file
/// A model switch user, to measure a scan pattern and its settings without
/// a person: it watches the steps the real `Scanner` shows on its virtual
/// clock and presses the switch as a person would, seeded, so a run is the
/// same every time.
///
/// The person reacts to a highlight after a reaction time drawn from a
/// log-normal distribution (its median and the spread of its logarithm),
/// sometimes fails to react to the item wanted (the miss chance), sometimes
/// presses again a moment after a press (the tremor chance), and holds the
/// switch down for a while each press. It selects a word: a sequence of keys,
/// each reached through its group in row-column scanning. A wrong selection
/// is counted and the same key is tried again (its undoing is not counted).

#include <cstdint>
#include <string>
#include <vector>

#include <halmoret/hostkit/hostkit_export.h>
#include <halmoret/hostkit/scanner.h>

namespace halmoret::hostkit {

class ScanLog;

/// How a model user presses.
struct ModelUser {
  std::string name;               ///< "fast", "typical", ...
  Millis reactionMedianMs = 650;  ///< median time from a highlight to the press
  double reactionSpread = 0.3;    ///< standard deviation of the reaction time's logarithm
  double missChance = 0.03;       ///< chance of not reacting to the item wanted
  double tremorChance = 0.02;     ///< chance of a second, short press soon after a release
  Millis holdMs = 180;            ///< how long a press stays down (at least the scanner's hold, and a little)
};

/// The four users the figures are given for: fast, typical, slow, tremor.
HALMORET_HOSTKIT_EXPORT const std::vector<ModelUser>& modelUsers();

/// What one run measured.
struct SimulationResult {
  int selections = 0;     ///< of the key wanted
  int wrong = 0;          ///< selections of another key
  int presses = 0;        ///< every press of either switch
  int wasted = 0;         ///< presses ignored (repeat, too soon, too short, nothing shown), backed out, or wrong
  Millis elapsedMs = 0;   ///< from the start to the last selection
  bool finished = false;  ///< every key of the word selected within the time allowed
  /// Correct selections per minute.
  double perMinute() const { return elapsedMs > 0 ? selections * 60000.0 / static_cast<double>(elapsedMs) : 0; }
  /// Wrong selections per hundred selections.
  double wrongPerHundred() const { return selections + wrong > 0 ? 100.0 * wrong / (selections + wrong) : 0; }
  /// Presses wasted per correct selection.
  double wastedPerSelection() const { return selections > 0 ? static_cast<double>(wasted) / selections : 0; }
};

/// Runs `user` selecting a word of `keys` keys (drawn from `seed`) with the
/// scanner set to `settings`, on the scanner's virtual clock, for at most a
/// minute of scanning per key. Every step and press goes to `log` too, when
/// given. Throws automation::Error 5 for settings out of range.
HALMORET_HOSTKIT_EXPORT SimulationResult simulate(const ScanSettings& settings, const ModelUser& user,
                                                  std::uint64_t seed, int keys, ScanLog* log = nullptr);

/// The sums of `runs` runs of `keys` keys each, seeds `seed` to seed+runs-1.
HALMORET_HOSTKIT_EXPORT SimulationResult simulateRuns(const ScanSettings& settings, const ModelUser& user,
                                                      std::uint64_t seed, int runs, int keys);

/// The interval, 200 to 4000 ms in steps of 50, at which `user` makes the
/// most net selections a minute (correct ones less wrong ones, each of which
/// a selection must undo) with `settings` otherwise; simulateRuns() of 8
/// runs of 40 keys at each.
HALMORET_HOSTKIT_EXPORT Millis bestInterval(const ScanSettings& settings, const ModelUser& user, std::uint64_t seed = 1);

/// Net selections a minute: correct less wrong.
inline double netPerMinute(const SimulationResult& r) {
  return r.elapsedMs > 0 ? (r.selections - r.wrong) * 60000.0 / static_cast<double>(r.elapsedMs) : 0;
}

}  // namespace halmoret::hostkit
