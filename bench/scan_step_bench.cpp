// The host's scan step, painted, against a bare Qt window with the same
// widgets highlighting the same key, and against five bare frames.

#include <benchmark/benchmark.h>

#include <QColor>
#include <QScreen>
#include <memory>

#include "bare_keyboard.h"
#include "bench_support.h"

namespace halmoret::bench {
namespace {

const QColor Lit(0xC0, 0, 0);
const QColor Unlit(0xF0, 0xF0, 0xF0);

// Item steps over keys One to Four, invoked by name as the host's scanner
// does, and what they changed painted.
void BM_ScanStep(benchmark::State& state) {
  Keyboard& kb = keyboard();
  paintedSteps(state, [&] { kb.step(); });
}

// The same step without the paint: what the runtime and the keyboard logic
// cost on their own.
void BM_ScanStepUnpainted(benchmark::State& state) {
  Keyboard& kb = keyboard();
  kb.step();
  paint();
  for (auto _ : state) kb.step();
  paint();
}

// Bare Qt: the keyboard's widgets at the keyboard window's size, a key
// highlighted and focused, what changed painted.
void BM_BareWidgetsStep(benchmark::State& state) {
  static std::unique_ptr<BareKeyboard> bare;
  if (!bare) {
    QWidget* keyboardWindow = keyboard().window;
    bare = std::make_unique<BareKeyboard>(keyboardWindow->screen()->logicalDotsPerInchX());
    bare->window().setFixedSize(keyboardWindow->size());
    bare->window().show();
    atTeardown([] { bare.reset(); });
  }
  static int key = 0;
  const auto next = [] {
    bare->highlight(key, Lit, Unlit);
    key = (key + 1) % 4;
  };
  bare->window().activateWindow();
  paintedSteps(state, next);
}

// Bare Qt, the figure kept from before: five frames of the keyboard's size
// recoloured, no buttons, no focus.
void BM_BareFramesStep(benchmark::State& state) {
  static std::unique_ptr<QWidget> window;
  static std::vector<ColourFrame*> frames;
  if (!window) {
    window = std::make_unique<QWidget>();
    window->resize(216, 127);
    const QRect places[] = {{8, 0, 97, 57}, {112, 0, 97, 57}, {8, 64, 97, 57}, {112, 64, 97, 57}, {59, 128, 97, 57}};
    for (const QRect& r : places) {
      frames.push_back(new ColourFrame(window.get()));
      frames.back()->setGeometry(r);
    }
    window->show();
    atTeardown([] { frames.clear(), window.reset(); });
  }
  static int lit = 0;
  const auto next = [] {
    for (int i = 0; i < 5; ++i) frames[static_cast<std::size_t>(i)]->setColour(i == lit ? Lit : Unlit);
    lit = (lit + 1) % 4;
  };
  paintedSteps(state, next);
}

// SetColor alternating between directed and not: the Next key shown or
// hidden, the window fitted, every frame recoloured, painted.
void BM_SetColor(benchmark::State& state) {
  Keyboard& kb = keyboard();
  static bool toDirected = false;
  toDirected = !toDirected;
  if (!toDirected) kb.setColor(1), paint();
  for (auto _ : state) {
    kb.setColor(toDirected ? 1 : 0);
    paint();
  }
  // The other benchmarks step the keyboard as the host leaves it.
  if (toDirected) kb.setColor(0), paint();
}

SINGLE_CALLS(BM_ScanStep);
SINGLE_CALLS(BM_BareWidgetsStep);
SINGLE_CALLS(BM_BareFramesStep);
SINGLE_CALLS(BM_ScanStepUnpainted);
SINGLE_CALLS(BM_SetColor);

}  // namespace
}  // namespace halmoret::bench
