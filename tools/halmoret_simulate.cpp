// halmoret-simulate: the model switch users against each scan mode and
// pattern, on the scanner's virtual clock; and the interval each does best
// with. Deterministic for a seed.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <halmoret/hostkit/model_user.h>

using namespace halmoret::hostkit;

namespace {

// One row of the printed table: a label and the settings that go unchanged to simulateRuns. The
// name is a bare pointer, so it must outlive the row, as the string literals in setups() do.
struct Setup {
  const char* name;
  ScanSettings settings;
};

std::vector<Setup> setups() {
  // Applies a change to freshly defaulted settings, so a row differs from the defaults only in the
  // fields its lambda sets.
  auto with = [](auto change) {
    ScanSettings s;
    change(s);
    return s;
  };
  // The labels are plain text, not built from the settings. "overscan 400/1200, back 2" sets only
  // the pattern, so its numbers quote defaults and must be edited by hand if those change.
  return {
      {"item, default (1200 ms)", {}},
      {"item, 800 ms", with([](ScanSettings& s) { s.intervalMs = 800; })},
      {"item, 2000 ms", with([](ScanSettings& s) { s.intervalMs = 2000; })},
      {"item, ignore-repeat 0", with([](ScanSettings& s) { s.ignoreRepeatMs = 0; })},
      {"row-column", with([](ScanSettings& s) { s.mode = ScanMode::RowColumn; })},
      {"row-column, back-out 1500", with([](ScanSettings& s) { s.mode = ScanMode::RowColumn; s.backOutMs = 1500; })},
      {"step (two switches)", with([](ScanSettings& s) { s.mode = ScanMode::Step; })},
      {"inverse", with([](ScanSettings& s) { s.pattern = ScanPattern::Inverse; })},
      {"inverse, 800 ms", with([](ScanSettings& s) { s.pattern = ScanPattern::Inverse; s.intervalMs = 800; })},
      {"overscan 400/1200, back 2", with([](ScanSettings& s) { s.pattern = ScanPattern::Overscan; })},
      {"overscan 300/1500, back 3",
       with([](ScanSettings& s) { s.pattern = ScanPattern::Overscan; s.overscanIntervalMs = 300; s.intervalMs = 1500; s.backtrackItems = 3; })},
      {"two-switch auto-scan", with([](ScanSettings& s) { s.pattern = ScanPattern::TwoSwitch; })},
  };
}

}  // namespace

int main(int argc, char** argv) {
  std::uint64_t seed = 1;
  int runs = 8, keys = 40;
  // An option that takes a value matches only when another argument follows, and ++i then consumes
  // it. A trailing "--runs" therefore falls through to the usage text and exit code 2.
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--seed" && i + 1 < argc) seed = std::strtoull(argv[++i], nullptr, 10);
    else if (a == "--runs" && i + 1 < argc) runs = std::atoi(argv[++i]);
    else if (a == "--keys" && i + 1 < argc) keys = std::atoi(argv[++i]);
    else {
      std::printf("Usage: halmoret-simulate [--seed N] [--runs N] [--keys N]\n"
                  "The model switch users (fast, typical, slow, tremor) selecting N runs of a word\n"
                  "of N keys in each scan mode and pattern; per cell: correct selections a minute,\n"
                  "wrong selections per hundred, presses wasted per selection. Then the interval\n"
                  "at which each user makes the most net selections a minute (item scanning).\n");
      return a == "--help" ? 0 : 2;
    }
  }
  // atoi gives 0 for text that is not a number, so "--runs abc" also ends here.
  if (runs < 1 || keys < 1) return 2;
  std::printf("Model switch users, seed %llu, %d runs of %d keys each: sel/min  wrong/100  wasted/sel\n\n",
              static_cast<unsigned long long>(seed), runs, keys);
  std::printf("%-28s", "setting");
  // The width of 19 matches a result cell: three numbers of 5, two spaces between them and a
  // two-character marker.
  for (const ModelUser& user : modelUsers()) std::printf(" | %-19s", user.name.c_str());
  std::printf("\n");
  for (const Setup& setup : setups()) {
    std::printf("%-28s", setup.name);
    for (const ModelUser& user : modelUsers()) {
      // Each cell gets the same seed, runs and keys, so rows differ by their settings alone.
      const SimulationResult r = simulateRuns(setup.settings, user, seed, runs, keys);
      std::printf(" | %5.1f %5.1f %5.2f%s", r.perMinute(), r.wrongPerHundred(), r.wastedPerSelection(),
                  r.finished ? "  " : " *");
    }
    std::printf("\n");
  }
  std::printf("(* some runs did not finish their word within a minute a key)\n\nBest interval, item scanning "
              "(the most correct less wrong selections a minute, 200 to 4000 ms):\n");
  for (const ModelUser& user : modelUsers()) {
    // Uses the default settings and the seed; --runs and --keys have no effect on this part.
    const Millis best = bestInterval({}, user, seed);
    // The percentage is relative to the best interval, not the default: with a default of 1200 ms,
    // a best of 1000 prints +20 % and a best of 1500 prints -20 %.
    std::printf("  %-8s %5lld ms (the default %lld ms is %+.0f %% from it)\n", user.name.c_str(),
                static_cast<long long>(best), static_cast<long long>(DefaultIntervalMs),
                100.0 * static_cast<double>(DefaultIntervalMs - best) / static_cast<double>(best));
  }
  return 0;
}
