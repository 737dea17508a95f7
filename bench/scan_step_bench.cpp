// Each repetition times one step, so the aggregates are the median and the
// 99th percentile of single steps, paint included: the window is grabbed
// after every step, which forces the frames it changed to be painted.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QColor>
#include <QFrame>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "automation/class_table.h"
#include "components/classes.h"
#include "forms/qt_access_p.h"
#include "refhost/host_components.h"

namespace {

using namespace halmoret;
using automation::Arg;

constexpr int Steps = 2000;

double percentile99(const std::vector<double>& values) {
  std::vector<double> v = values;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(std::ceil(0.99 * static_cast<double>(v.size()))) - 1];
}

// A Scannable created by ProgID, as a host does, with its window.
struct Keyboard {
  refhost::HostComponents host;
  automation::ObjectPtr object;
  std::string identity;
  QWidget* window = nullptr;

  Keyboard() {
    for (automation::ClassInfo& c : components::classes()) automation::ClassTable::process().add(std::move(c));
    object = automation::CreateObject("Halmoret.Scannable").value();
    identity = automation::ClsidFromProgId("Halmoret.Publisher").value();
    const auto handle = object->invoke("WindowOwner", "hWnd", {}).value().toI4();
    window = forms::widgetOf(*forms::formFromHandle(handle));
    setColor(0);
  }
  void setColor(std::int16_t directed) {
    object->invoke("clsLindquay", "SetColor",
                   {Arg::byValue(std::int32_t{0x00F0F0F0}), Arg::byValue(std::int32_t{0x000000C0}),
                    Arg::byValue(directed)})
        .value();
  }
};

// Made after the application and gone before it.
std::unique_ptr<Keyboard> theKeyboard;

Keyboard& keyboard() {
  if (!theKeyboard) theKeyboard = std::make_unique<Keyboard>();
  return *theKeyboard;
}

// Item steps over keys 1 to 4, invoked by name as the host's scanner does.
void scanSteps(benchmark::State& state, bool painted) {
  Keyboard& kb = keyboard();
  std::int16_t id = 1;
  for (auto _ : state) {
    kb.object->invoke("clsLindquay", "Timer",
                      {Arg::byValue(id), Arg::byValue(kb.identity), Arg::byValue(std::int16_t{0})})
        .value();
    if (painted) benchmark::DoNotOptimize(kb.window->grab());
    id = static_cast<std::int16_t>(id % 4 + 1);
  }
}

void BM_ScanStep(benchmark::State& state) { scanSteps(state, true); }

// The same step without the paint: what the runtime and the keyboard logic
// cost on their own.
void BM_ScanStepUnpainted(benchmark::State& state) { scanSteps(state, false); }

void BM_SetColor(benchmark::State& state) {
  Keyboard& kb = keyboard();
  std::int16_t directed = 0;
  for (auto _ : state) {
    kb.setColor(directed);
    benchmark::DoNotOptimize(kb.window->grab());
    directed = static_cast<std::int16_t>(1 - directed);
  }
}

// Qt alone: five frames of the keyboard's size recoloured and grabbed.
class ColourFrame : public QFrame {
 public:
  using QFrame::QFrame;
  void setColour(QColor c) {
    colour_ = c;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), colour_);
  }

 private:
  QColor colour_;
};

void BM_QtBaseline(benchmark::State& state) {
  QWidget window;
  window.resize(216, 127);
  std::vector<ColourFrame*> frames;
  const QRect places[] = {{8, 0, 97, 57}, {112, 0, 97, 57}, {8, 64, 97, 57}, {112, 64, 97, 57}, {59, 128, 97, 57}};
  for (const QRect& r : places) {
    frames.push_back(new ColourFrame(&window));
    frames.back()->setGeometry(r);
  }
  window.show();
  int lit = 0;
  for (auto _ : state) {
    for (int i = 0; i < 5; ++i) frames[i]->setColour(i == lit ? QColor(0xC0, 0, 0) : QColor(0xF0, 0xF0, 0xF0));
    benchmark::DoNotOptimize(window.grab());
    lit = (lit + 1) % 4;
  }
}

#define SINGLE_STEPS(bm)                                                    \
  BENCHMARK(bm)                                                             \
      ->Iterations(1)                                                       \
      ->Repetitions(Steps)                                                  \
      ->ComputeStatistics("p99", percentile99)                              \
      ->ReportAggregatesOnly(true)                                          \
      ->Unit(benchmark::kMicrosecond)

SINGLE_STEPS(BM_QtBaseline);
SINGLE_STEPS(BM_ScanStep);
SINGLE_STEPS(BM_ScanStepUnpainted);
SINGLE_STEPS(BM_SetColor);

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  theKeyboard.reset();
  return 0;
}
