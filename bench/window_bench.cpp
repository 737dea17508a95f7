// Making a keyboard window, loaded and placed but not yet shown, against a
// bare Qt window with the same widgets made the same way.

#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QScreen>
#include <memory>

#include "bare_keyboard.h"
#include "bench_support.h"
#include "window/frm_halmoret.h"
#include "window/layout.h"

namespace halmoret::bench {
namespace {

// Only the making is timed; the window goes after, with its widgets.
template <class Window, class Make>
void windows(benchmark::State& state, Make make) {
  std::unique_ptr<Window> made;
  for (auto _ : state) made = make();
  made.reset();
  paint();
}

void BM_WindowCreation(benchmark::State& state) {
  windows<window::FrmHalmoret>(state, [] {
    auto made = std::make_unique<window::FrmHalmoret>();
    made->Init(automation::True);
    made->setTop(window::layout::OpenTop);
    made->setLeft(window::layout::OpenLeft);  // loads it
    return made;
  });
}

void BM_BareWindowCreation(benchmark::State& state) {
  windows<BareKeyboard>(state, [] {
    return std::make_unique<BareKeyboard>(QGuiApplication::primaryScreen()->logicalDotsPerInchX());
  });
}

SINGLE_CALLS(BM_WindowCreation);
SINGLE_CALLS(BM_BareWindowCreation);

}  // namespace
}  // namespace halmoret::bench
