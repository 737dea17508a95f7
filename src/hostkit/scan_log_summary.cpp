// The carer's log read back: rates, the person's reaction time as the model
// switch user that matches it, and the settings that model does best with.
#include <halmoret/hostkit/scan_log_summary.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <vector>

#include <nlohmann/json.hpp>

#include <halmoret/automation/error.h>
#include <halmoret/hostkit/model_user.h>
#include <halmoret/hostkit/scan_log.h>
#include "hostkit/scan_names.h"
#include "hostkit/scan_record.h"

namespace halmoret::hostkit {

namespace {

using nlohmann::json;

// No one means to press again this soon after letting go.
constexpr Millis TremorGapMs = 400;
constexpr std::size_t FewestTries = 10;

ScanSettings settingsOf(const json& r, ScanSettings s);

// The log's records; its settings lines go to the summary's settings.
std::vector<ScanRecord> records(std::istream& in, ScanLogSummary& summary) {
  std::vector<ScanRecord> out;
  std::string line;
  while (std::getline(in, line)) {
    ++summary.lines;
    // A line cut off (by a crash in its write, say) is no JSON object.
    const json parsed = json::parse(line, nullptr, false);
    std::optional<ScanRecord> record = fromJson(parsed);
    if (!record) {
      ++summary.skipped;
      continue;
    }
    if (record->event == "settings") summary.settings = settingsOf(parsed, summary.settings);
    out.push_back(std::move(*record));
  }
  return out;
}

ScanSettings settingsOf(const json& r, ScanSettings s) {
  auto number = [&](const char* key, auto& into) {
    if (r.contains(key) && r[key].is_number_integer()) into = r[key].get<std::remove_reference_t<decltype(into)>>();
  };
  if (r.contains("mode") && r["mode"].is_string()) s.mode = modeNamed(r["mode"].get<std::string>()).value_or(s.mode);
  if (r.contains("pattern") && r["pattern"].is_string())
    s.pattern = patternNamed(r["pattern"].get<std::string>()).value_or(s.pattern);
  if (r.contains("restart") && r["restart"].is_string())
    s.restart = r["restart"] == "selected" ? RestartAt::Selected : RestartAt::Start;
  number("interval", s.intervalMs);
  number("first_item_pause", s.firstItemPauseMs);
  number("loops", s.loops);
  number("ignore_repeat", s.ignoreRepeatMs);
  number("hold", s.holdMs);
  number("delay_after_selection", s.delayAfterSelectionMs);
  number("overscan_interval", s.overscanIntervalMs);
  number("backtrack", s.backtrackItems);
  number("back_out", s.backOutMs);
  return s;
}

// The time from the first step of each try to the press that ended it: a
// try starts with the first step shown after the last press was handled
// (not the selected item shown again), and a press that selects, chooses a
// group or came too soon ends it.
std::vector<double> tryTimes(const std::vector<ScanRecord>& log) {
  std::vector<double> times;
  std::optional<Millis> start;
  Millis handled = 0;
  bool selected = false;
  for (const ScanRecord& r : log) {
    if (r.event == "shown") {
      const bool cleared = r.id == 0 && r.type == 0;
      if (!start && !cleared && r.t >= handled && !(selected && r.t == handled)) start = r.t;
    } else if (r.event == "press" && r.role == "select") {
      if (r.outcome == "repeat") continue;  // a tremor, not a reaction
      if ((r.outcome == "selected" || r.outcome == "group-chosen" || r.outcome == "too-soon") && start && r.t >= *start)
        times.push_back(static_cast<double>(r.t - *start));
      start.reset();
      handled = r.handled.value_or(r.t);
      selected = r.outcome == "selected";
    }
  }
  return times;
}

std::vector<double> logDeciles(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  std::vector<double> deciles;
  for (int q = 1; q <= 9; ++q)
    deciles.push_back(std::log(1 + values[static_cast<std::size_t>(std::lround(q / 10.0 * static_cast<double>(values.size() - 1)))]));
  return deciles;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// How far the try times of the model user `user`, with the log's settings,
// are from `target` (the deciles of the log's).
double distance(const ScanSettings& settings, const ModelUser& user, const std::vector<double>& target) {
  std::vector<double> times;
  for (std::uint64_t seed = 1; seed <= 4; ++seed) {
    std::vector<ScanRecord> run;
    ScanLog log = ScanLogAccess::recording(run);
    simulate(settings, user, seed, 40, &log);
    const std::vector<double> more = tryTimes(run);
    times.insert(times.end(), more.begin(), more.end());
  }
  if (times.size() < FewestTries) return HUGE_VAL;
  const std::vector<double> model = logDeciles(times);
  double d = 0;
  for (std::size_t i = 0; i < model.size(); ++i) d += (model[i] - target[i]) * (model[i] - target[i]);
  return d;
}

// The model user, with the log's settings, whose try times match `measured`
// best: medians 200 to 2500 ms a tenth of a second apart, then the best one's
// neighbours 25 ms apart.
ModelUser matchingUser(const ScanSettings& settings, const std::vector<double>& measured, Millis hold) {
  const std::vector<double> target = logDeciles(measured);
  ModelUser best{.name = "measured", .holdMs = hold};
  double bestDistance = HUGE_VAL;
  auto consider = [&](Millis median, double spread) {
    const ModelUser user{.name = "measured", .reactionMedianMs = median, .reactionSpread = spread, .holdMs = hold};
    if (const double d = distance(settings, user, target); d < bestDistance) bestDistance = d, best = user;
  };
  for (Millis median = 200; median <= 2500; median += 100)
    for (const double spread : {0.2, 0.3, 0.4}) consider(median, spread);
  const ModelUser coarse = best;
  for (Millis median = coarse.reactionMedianMs - 75; median <= coarse.reactionMedianMs + 75; median += 25)
    if (median != coarse.reactionMedianMs && median > 0) consider(median, coarse.reactionSpread);
  return best;
}

}  // namespace

ScanLogSummary summarizeScanLog(std::istream& in) {
  ScanLogSummary s;
  const std::vector<ScanRecord> log = records(in, s);
  if (log.empty()) throw automation::Error(automation::errc::InvalidCall, "scan log: no line is a record of the log");
  s.durationMs = log.back().t - log.front().t;
  std::vector<double> holds;
  std::optional<Millis> down[2], up[2];
  std::optional<Millis> tremorGap;
  for (const ScanRecord& r : log) {
    const std::string_view event = r.event;
    const Millis t = r.t;
    const std::size_t role = r.role == "move" ? 1 : 0;
    if (event == "press") {
      ++s.presses;
      const std::string_view outcome = r.outcome;
      if (outcome == "selected") ++s.selections;
      if (outcome == "repeat") ++s.repeats;
      if (outcome == "too-soon" || outcome == "too-short" || outcome == "nothing-shown" || outcome == "backed-out")
        ++s.refused;
      if (up[role] && t - *up[role] < TremorGapMs) tremorGap = std::max(tremorGap.value_or(0), t - *up[role]);
      down[role] = t;
    } else if (event == "release") {
      if (down[role] && role == 0) holds.push_back(static_cast<double>(t - *down[role]));
      up[role] = t;
    }
  }
  if (s.durationMs > 0) s.perMinute = s.selections * 60000.0 / static_cast<double>(s.durationMs);
  if (s.presses > 0) {
    s.errorRate = 100.0 * s.refused / s.presses;
    s.repeatRate = 100.0 * s.repeats / s.presses;
  }
  s.suggestedIgnoreRepeatMs = tremorGap ? (*tremorGap + 50 + 9) / 10 * 10 : s.settings.ignoreRepeatMs;

  const bool measurable = s.settings.mode != ScanMode::Step && s.settings.pattern != ScanPattern::Inverse;
  const std::vector<double> times = measurable ? tryTimes(log) : std::vector<double>{};
  s.reactions = static_cast<int>(times.size());
  if (times.size() >= FewestTries) {
    try {
      checkSettings(s.settings);
      const Millis hold = holds.empty() ? 180 : static_cast<Millis>(median(holds));
      const ModelUser user = matchingUser(s.settings, times, hold);
      s.reactionMedianMs = user.reactionMedianMs;
      s.reactionSpread = user.reactionSpread;
      s.suggestedIntervalMs = bestInterval(s.settings, user);
    } catch (const automation::Error&) {
      // Settings out of range in the log: the rates only.
    }
  }
  return s;
}

std::string describe(const ScanLogSummary& s) {
  std::ostringstream out;
  out.setf(std::ios::fixed);
  out.precision(1);
  out << "Lines read: " << s.lines;
  if (s.skipped > 0) out << " (" << s.skipped << " not whole records, left out)";
  out << "\nSettings: " << modeName(s.settings.mode) << " scanning, pattern " << patternName(s.settings.pattern)
      << ", interval " << s.settings.intervalMs << " ms, ignore-repeat " << s.settings.ignoreRepeatMs << " ms\n"
      << "Time: " << static_cast<double>(s.durationMs) / 60000.0 << " minutes; presses: " << s.presses
      << "; selections: " << s.selections << " (" << s.perMinute << " a minute)\n"
      << "Refused presses (too soon, too short, nothing shown, backed out): " << s.errorRate << " per hundred presses\n"
      << "Presses ignored as repeats: " << s.repeatRate << " per hundred presses\n";
  if (s.reactionMedianMs) {
    out.precision(2);
    out << "Reaction time: median " << *s.reactionMedianMs << " ms, spread " << s.reactionSpread << " (from "
        << s.reactions << " tries, as the model switch user whose times match them)\n"
        << "Suggested interval: " << *s.suggestedIntervalMs
        << " ms (the interval at which that model user makes the most selections a minute, less the wrong ones)\n";
  } else {
    out << "Reaction time: not measured (" << s.reactions << " tries; it takes " << FewestTries
        << " in item or row-column scanning, not inverse)\n";
  }
  out << "Suggested ignore-repeat: " << s.suggestedIgnoreRepeatMs
      << " ms (the longest time under 400 ms from a release to the next press, plus 50 ms; the setting in use when "
         "there is none)\n";
  return out.str();
}

}  // namespace halmoret::hostkit
