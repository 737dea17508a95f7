// The press path: a switch press handed to the host kit's scanner, its
// selection delivered with pressHighlightedKey, up to the hub's VKPressed
// reaching the host's callback (a fresh hub object per call, as the
// contract has it); against a bare Qt button that takes the same Space and
// calls its handler. What the window system spends before either sees the
// event is the same for both and left out.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <stdexcept>

#include "bare_keyboard.h"
#include "bench_support.h"
#include <halmoret/core/scan_vocabulary.h>
#include <halmoret/hostkit/host_kit.h>
#include <halmoret/hostkit/scanner.h>
#include <halmoret/hostkit/selection.h>

namespace halmoret::bench {
namespace {

using hostkit::Millis;

// Key Two is highlighted and stays so: a selection there is VKPressed
// alone.
void BM_PressToVKPressed(benchmark::State& state) {
  int pressed = 0;
  hostkit::HostKit kit({.VKPressed = [&](const std::string&) { ++pressed; }});
  Keyboard& kb = keyboard();
  // Step scanning: no timer moves the highlight between repetitions.
  hostkit::Scanner scanner({.mode = hostkit::ScanMode::Step, .ignoreRepeatMs = 0});
  Millis now = 0;
  scanner.start(now);
  scanner.switchDown(hostkit::SwitchRole::Move, now, now);
  scanner.switchUp(hostkit::SwitchRole::Move, ++now, now);  // the scanner's highlight on key Two
  kb.nextKey = 2;
  kb.step();  // and the keyboard's
  paint();
  for (auto _ : state) {
    now += 10;
    const int before = pressed;
    const hostkit::ScanOutput down = scanner.switchDown(hostkit::SwitchRole::Select, now, now);
    if (down.select) hostkit::pressHighlightedKey(*kb.object);
    if (pressed != before + 1) throw std::runtime_error("the press did not reach VKPressed");
    state.PauseTiming();
    scanner.switchUp(hostkit::SwitchRole::Select, now + 1, now + 1);
    paint();
    state.ResumeTiming();
  }
}

void BM_BareKeyPress(benchmark::State& state) {
  static BareKeyboard* bare = [] {
    auto* made = new BareKeyboard(96);
    made->window().show();
    atTeardown([made] { delete made; });
    return made;
  }();
  int pressed = 0;
  auto* button = bare->window().findChildren<QPushButton*>().at(1);
  const QMetaObject::Connection connection = QObject::connect(button, &QPushButton::clicked, [&] { ++pressed; });
  bare->highlight(1, Qt::blue, Qt::white);
  paint();
  for (auto _ : state) {
    const int before = pressed;
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
      QKeyEvent event(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
      QApplication::sendEvent(button, &event);
    }
    if (pressed != before + 1) throw std::runtime_error("the bare button was not clicked");
    state.PauseTiming();
    paint();
    state.ResumeTiming();
  }
  QObject::disconnect(connection);
}

SINGLE_CALLS(BM_PressToVKPressed);
SINGLE_CALLS(BM_BareKeyPress);

}  // namespace
}  // namespace halmoret::bench
