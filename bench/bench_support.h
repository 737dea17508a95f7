#pragma once
// What the benchmarks share: a Scannable made from the process's class table
// with its window, the painting of what a step changed, and the hiding of an
// in-process class so that the runtime finds it in the registry instead.
//
// Each benchmark times one call per repetition (Iterations(1)), so the
// median and 99th percentile that main reports over the repetitions are
// those of single calls. What a benchmark does before its timed loop brings
// its window into the state it has while the host scans (active, the focus
// on a key), since repetitions of different benchmarks are interleaved.

#include <benchmark/benchmark.h>

#include <QWidget>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <halmoret/automation/class_table.h>

namespace halmoret::bench {

// The 99th percentile of the repetitions' times.
double percentile99(const std::vector<double>& values);

// A benchmark whose every repetition times one call, reported as the
// statistics over the repetitions (mean, median, stddev, cv, p99).
#define SINGLE_CALLS(bm)                                         \
  BENCHMARK(bm)                                                  \
      ->Iterations(1)                                            \
      ->ComputeStatistics("p99", ::halmoret::bench::percentile99) \
      ->ReportAggregatesOnly(true)                               \
      ->Unit(benchmark::kMicrosecond)

inline constexpr std::int32_t Pale = 0x00F0F0F0;
inline constexpr std::int32_t Strong = 0x000000C0;

// One pass of the event loop, as between two of the host's timer ticks: the
// window system's notices and the paint requests pending are delivered, so
// what changed is painted, and only that, into the window's backing store.
void paint();

// Times `step` followed by its painting, after one untimed step that brings
// the window into the state it has while scanning.
template <class Step>
void paintedSteps(benchmark::State& state, Step step) {
  step();
  paint();
  for (auto _ : state) {
    step();
    paint();
  }
}

struct Keyboard {
  automation::ObjectPtr object;
  std::string identity;
  QWidget* window = nullptr;
  std::int16_t nextKey = 1;

  Keyboard();
  // clsLindquay.Timer by name: an item step for the next of keys One to
  // Four, for the keyboard `clsid` names.
  void step(const std::string& clsid);
  void step() { step(identity); }
  void setColor(std::int16_t directed);
};

// The keyboard of the in-process class, made at the first call.
Keyboard& keyboard();
// Ends it, with its window; the next keyboard() makes a new one.
void dropKeyboard();

// Runs `end` at teardown(): what a benchmark keeps between repetitions must
// go before the application.
void atTeardown(std::function<void()> end);
// Ends the keyboard and everything given to atTeardown.
void teardown();

// The library's classes in the process's table, as a host that links them
// has them.
void addInProcessClasses();

// While it lives, `progId` is not in the process's table, so the runtime
// looks it up in the registry, as for a host that creates the keyboard from
// its module.
class FromRegistry {
 public:
  explicit FromRegistry(std::string progId);
  ~FromRegistry();
  FromRegistry(const FromRegistry&) = delete;
  FromRegistry& operator=(const FromRegistry&) = delete;

 private:
  automation::ClassInfo hidden_;
};

}  // namespace halmoret::bench
