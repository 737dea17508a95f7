// halmoret-bench: every benchmark, its repetitions interleaved at random
// with the others', then the ratios of each figure to its baseline.
//
// Defaults that the command line overrides: --benchmark_repetitions=1000,
// --benchmark_enable_random_interleaving=true. The keyboard module is
// registered into a registry of the run's own, never the user's.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <halmoret/automation/module.h>
#include "bench_support.h"
#include "refhost/host_components.h"

namespace {

using namespace halmoret;

// Keeps each benchmark's median and p99, in microseconds.
class RatioReporter final : public benchmark::ConsoleReporter {
 public:
  struct Figures {
    double median = 0;
    double p99 = 0;
  };
  std::map<std::string, Figures> figures;

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Aggregate) continue;
      Figures& f = figures[run.run_name.function_name];
      if (run.aggregate_name == "median") f.median = run.GetAdjustedRealTime();
      if (run.aggregate_name == "p99") f.p99 = run.GetAdjustedRealTime();
    }
  }
};

struct Comparison {
  const char* what;
  const char* benchmark;
  const char* baseline;
  double target;  // the ratio aimed at; 0 for none
};

const Comparison comparisons[] = {
    {"scan step, painted, vs the same widgets in bare Qt", "BM_ScanStep", "BM_BareWidgetsStep", 1.0},
    {"window made, vs the same widgets in bare Qt", "BM_WindowCreation", "BM_BareWindowCreation", 1.3},
    {"scan step, painted, vs five bare frames", "BM_ScanStep", "BM_BareFramesStep", 0},
    {"CreateObject by the registry vs the process's table", "BM_CreateByRegistry", "BM_CreateFromTable", 1.2},
    {"CreateObject by a registry of 1,000 classes vs the table", "BM_CreateByLargeRegistry", "BM_CreateFromTable", 1.2},
    {"the first CreateObject by it, the registry read, vs the table", "BM_FirstCreateByLargeRegistry",
     "BM_CreateFromTable", 0},
    // The lookup checks the registry file at every call, so that no change
    // to it goes unseen; a scan step is worth that.
    {"Timer with the identity by ProgID vs written out", "BM_TimerIdentityByProgId", "BM_TimerIdentityLiteral", 2.0},
    {"Timer invoked by name vs a direct C++ call", "BM_ScanStepUnpainted", "BM_TimerDirect", 0},
    // A frame is 16.7 ms: a device that floods must not make a repaint wait one.
    {"a turn of the event loop while a switch device floods vs quiet", "BM_LoopTurnWhileADeviceFloods",
     "BM_LoopTurnDeviceQuiet", 0},
    // The whole press path on an X server is press_path/compare_press_path.sh's.
    {"press through the kit to VKPressed vs a bare button's click", "BM_PressToVKPressed", "BM_BareKeyPress", 0},
};

void printRatios(const RatioReporter& reporter) {
  std::printf("\nRatios of medians of single calls (p99 in brackets), microseconds:\n");
  for (const Comparison& c : comparisons) {
    const auto b = reporter.figures.find(c.benchmark);
    const auto base = reporter.figures.find(c.baseline);
    if (b == reporter.figures.end() || base == reporter.figures.end() || base->second.median <= 0) continue;
    std::printf("  %-55s %9.1f (%8.1f) / %9.1f (%8.1f) = %5.2fx", c.what, b->second.median, b->second.p99,
                base->second.median, base->second.p99, b->second.median / base->second.median);
    if (c.target > 0) std::printf("  (target %.1fx)", c.target);
    std::printf("\n");
  }
}

bool given(const std::vector<char*>& args, const std::string& flag) {
  for (const char* a : args)
    if (std::string(a).rfind(flag, 0) == 0) return true;
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> args(argv, argv + argc);
  std::string repetitions = "--benchmark_repetitions=1000";
  std::string interleaving = "--benchmark_enable_random_interleaving=true";
  if (!given(args, "--benchmark_repetitions")) args.push_back(repetitions.data());
  if (!given(args, "--benchmark_enable_random_interleaving")) args.push_back(interleaving.data());
  int count = static_cast<int>(args.size());
  args.push_back(nullptr);
  char** arguments = args.data();

  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  std::string folder = (std::filesystem::temp_directory_path() / "halmoret-bench-XXXXXX").string();
  if (!mkdtemp(folder.data())) {
    std::perror("halmoret-bench: cannot make a folder for the registry");
    return 1;
  }
  setenv("HALMORET_REGISTRY", (folder + "/registry.json").c_str(), 1);

  int status = 0;
  {
    QApplication app(count, arguments);
    benchmark::Initialize(&count, arguments);
    if (benchmark::ReportUnrecognizedArguments(count, arguments)) return 1;
    refhost::HostComponents host;
    const auto registered = automation::Module::load(HALMORET_MODULE_PATH).value()->registerServer();
    if (!registered) {
      std::fprintf(stderr, "halmoret-bench: %s\n", automation::toString(registered.error()).c_str());
      status = 1;
    } else {
      bench::addInProcessClasses();
      RatioReporter reporter;
      benchmark::RunSpecifiedBenchmarks(&reporter);
      printRatios(reporter);
    }
    bench::teardown();
    benchmark::Shutdown();
  }
  std::filesystem::remove_all(folder);
  return status;
}
