// The highlight on a real X server (run by run_under_xvfb.sh) as a switch user
// meets it: the scanner's steps on their timer, Space, Enter and clicks sent
// through XTest a fraction of a millisecond before, at or after a step, and
// colours, hiding and showing and the tool-window style in between. Whenever
// the event loop has nothing left to do, every frame on the screen shows its
// BackColor (ScreenWatch): the highlight the user sees is the keyboard's.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include <halmoret/automation/error.h>
#include "core/keyboard.h"
#include "forms/qt_access_p.h"
#include "screen_watch.h"
#include "window_fixture.h"
#include "x_input.h"

namespace halmoret::window {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::microseconds;

constexpr core::Colour Pale = 0x00F0F0F0;
constexpr core::Colour Strong = 0x000000C0;

// One thing that happens to the keyboard, `at` microseconds into an
// interleaving. Input goes through the X server from a thread of its own;
// the rest is the host's call on the user-interface thread, made at its
// moment from a timer that fires just before it.
struct Act {
  enum Kind { Step, SetColor, Hide, Visible, Resize, KeyDown, KeyUp, PointerDown, PointerUp } kind;
  int at;
  std::int16_t id = 0;    // Step: the key, group or anything; SetColor: the mode
  std::int16_t type = 0;  // Step: nType
  std::uint8_t key = 0;   // KeyDown, KeyUp
  QPoint where;           // PointerDown: on the screen
  bool input() const { return kind >= KeyDown; }
};

// Runs the event loop as a host's does, blocking while it has nothing to do
// (so that the watch sees it rest), until `done` holds or `timeout` passes.
bool loopUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  QEventLoop loop;
  QTimer poll;
  const Clock::time_point end = Clock::now() + timeout;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (done() || Clock::now() > end) loop.quit();
  });
  poll.start(2);
  if (!done()) loop.exec();
  return done();
}

class PixelTest : public WindowTest {
 protected:
  void SetUp() override {
    std::string why;
    if (!ScreenWatch::possible(why)) GTEST_SKIP() << why << ": run me through run_under_xvfb.sh";
    if (!input.ok()) GTEST_SKIP() << "the X server offers no XTest extension";
    space = input.keycodeOf(KeysymSpace);
    enter = input.keycodeOf(KeysymReturn);
    ASSERT_NE(space, 0) << "no Space in the server's keyboard map";
    ASSERT_NE(enter, 0) << "no Return in the server's keyboard map";
    open(automation::True);
    keyboard.SetColor(*window, Pale, Strong, 0);
    watch = std::make_unique<ScreenWatch>(*window);
  }
  void TearDown() override { watch.reset(); }

  QPoint centreOf(const char* button) {
    const QWidget* w = forms::widgetOf(window->form(), button);
    return w->mapToGlobal(w->rect().center());
  }

  void run(const Act& act) {
    try {
      switch (act.kind) {
        case Act::Step: keyboard.scanStep(*window, act.id, Identity, act.type); break;
        case Act::SetColor: keyboard.SetColor(*window, Pale, Strong, act.id); break;
        case Act::Hide: window->setVisible(false); break;
        case Act::Visible:  // as the component's "Visible"
          window->SendInit();
          window->setVisible(true);
          window->setFocus();
          break;
        case Act::Resize: window->ToggleToolWindow(); break;
        case Act::KeyDown: input.keyDown(act.key); break;
        case Act::KeyUp: input.keyUp(act.key); break;
        case Act::PointerDown:
          input.pointerTo(act.where.x(), act.where.y());
          input.buttonDown();
          break;
        case Act::PointerUp: input.buttonUp(); break;
      }
    } catch (const automation::Error&) {
      // A step or focus request on the hidden window fails, as it must.
    }
  }

  // Plays the acts at their moments, then lets the loop go on until the
  // screen has been compared after the last of them.
  void play(const std::string& name, std::vector<Act> acts) {
    watch->setContext(name);
    const Clock::time_point start = Clock::now() + std::chrono::milliseconds(3);
    std::vector<Act> inputs;
    // Shared with the timers: a failed wait leaves them behind.
    const auto remaining = std::make_shared<int>(0);
    int last = 0;
    for (const Act& act : acts) {
      last = std::max(last, act.at);
      if (act.input()) {
        inputs.push_back(act);
        continue;
      }
      ++*remaining;
      const auto early = std::chrono::duration_cast<std::chrono::milliseconds>(
          start + microseconds(act.at) - std::chrono::milliseconds(1) - Clock::now());
      QTimer::singleShot(std::max<int>(0, static_cast<int>(early.count())), Qt::PreciseTimer, watch.get(),
                         [this, act, start, remaining] {
                           std::this_thread::sleep_until(start + microseconds(act.at));
                           run(act);
                           --*remaining;
                         });
    }
    std::stable_sort(inputs.begin(), inputs.end(), [](const Act& a, const Act& b) { return a.at < b.at; });
    std::thread sender([this, &inputs, start] {
      for (const Act& act : inputs) {
        std::this_thread::sleep_until(start + microseconds(act.at));
        run(act);
      }
      input.sync();
    });
    const bool done = loopUntil([&] { return *remaining == 0 && Clock::now() > start + microseconds(last); },
                                std::chrono::seconds(20));
    sender.join();
    ASSERT_TRUE(done) << name << ": the host's calls did not all run";
    // The input thread is done: whatever the keyboard does with the input
    // comes in the next passes. Wait for two comparisons after it.
    const int compared = watch->comparisons();
    const bool seen = window->visible()
                          ? loopUntil([&] { return watch->comparisons() >= compared + 2; }, std::chrono::seconds(20))
                          : (loopUntil([] { return false; }, std::chrono::milliseconds(20)), true);
    ASSERT_TRUE(seen) << name << ": the event loop never came to rest with the window shown";
  }

  std::vector<std::string> pressesHeard() const {
    std::vector<std::string> out;
    for (const std::string& e : owner.events)
      if (e == "Pressed()") out.push_back(e);
    return out;
  }

  XInput input;
  std::uint8_t space = 0, enter = 0;
  core::Keyboard keyboard{Identity};
  std::unique_ptr<ScreenWatch> watch;
};

Act act(Act::Kind kind, int at) {
  Act a{};
  a.kind = kind;
  a.at = at;
  return a;
}

// Acts of a switch press: down, and up `hold` microseconds later.
std::vector<Act> press(std::uint8_t key, int at, int hold) {
  Act down = act(Act::KeyDown, at), up = act(Act::KeyUp, at + hold);
  down.key = up.key = key;
  return {down, up};
}

std::vector<Act> click(QPoint where, int at, int hold) {
  Act down = act(Act::PointerDown, at);
  down.where = where;
  return {down, act(Act::PointerUp, at + hold)};
}

Act step(int at, std::int16_t id, std::int16_t type = 0) {
  Act a = act(Act::Step, at);
  a.id = id;
  a.type = type;
  return a;
}

// A host call; for SetColor, `id` is the mode.
Act host(Act::Kind kind, int at, std::int16_t id = 0) {
  Act a = act(kind, at);
  a.id = id;
  return a;
}

std::vector<Act> operator+(std::vector<Act> a, const std::vector<Act>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<Act> operator+(std::vector<Act> a, const Act& b) {
  a.push_back(b);
  return a;
}

// The step comes 5 ms into each interleaving; key One is highlighted and
// focused before it.
constexpr int S = 5000;
constexpr int Hold = 8000;

TEST_F(PixelTest, TheScreenShowsEachFramesColourAfterEveryInterleaving) {
  const QPoint one = centreOf("cmdAction1"), two = centreOf("cmdAction2");
  const struct {
    const char* name;
    std::vector<Act> acts;
  } rows[] = {
      {"Space 3 ms before an item step", press(space, S - 3000, Hold) + step(S, 2)},
      {"Space 500 us before an item step", press(space, S - 500, Hold) + step(S, 2)},
      {"Space 100 us before an item step", press(space, S - 100, Hold) + step(S, 2)},
      {"Space at an item step", press(space, S, Hold) + step(S, 2)},
      {"Space 200 us after an item step", press(space, S + 200, Hold) + step(S, 2)},
      {"Space released 200 us before an item step", press(space, S - Hold - 200, Hold) + step(S, 2)},
      {"Enter 500 us before an item step", press(enter, S - 500, Hold) + step(S, 3)},
      {"Enter 100 us before an item step", press(enter, S - 100, Hold) + step(S, 3)},
      {"Enter at an item step", press(enter, S, Hold) + step(S, 3)},
      {"Enter 200 us after an item step", press(enter, S + 200, Hold) + step(S, 3)},
      {"Space 300 us before a group step", press(space, S - 300, Hold) + step(S, 2, 1)},
      {"Enter 300 us before a group step", press(enter, S - 300, Hold) + step(S, 1, 1)},
      {"Space 300 us before an all-keys step", press(space, S - 300, Hold) + step(S, 0, 2)},
      {"Space 300 us before a step for nothing", press(space, S - 300, Hold) + step(S, 7)},
      {"click 300 us before an item step", click(one, S - 300, Hold) + step(S, 2)},
      {"click at an item step", click(two, S, Hold) + step(S, 4)},
      {"click released 200 us before an item step", click(one, S - Hold - 200, Hold) + step(S, 3)},
      {"Space, then SetColor, then a step", press(space, S - 300, Hold) + host(Act::SetColor, S - 100) + step(S, 2)},
      {"SetColor to directed scanning under Space", press(space, S - 300, Hold) + host(Act::SetColor, S, 1)},
      {"back from directed scanning under Space", press(space, S - 300, Hold) + host(Act::SetColor, S, 0) +
                                                      step(S + 1000, 2)},
      {"HideVK, a step while hidden, Visible, Space, a step",
       std::vector<Act>{host(Act::Hide, S - 2000), step(S - 1000, 3), host(Act::Visible, S)} +
           press(space, S + 4700, Hold) + step(S + 5000, 4)},
      {"Space, HideVK, Visible in one pass", press(space, S - 300, Hold) + host(Act::Hide, S) + host(Act::Visible, S)},
      {"Resize, then Space before a step", std::vector<Act>{host(Act::Resize, S - 3000)} +
                                               press(space, S + 9700, Hold) + step(S + 10000, 2)},
      {"Resize back under Space", press(space, S - 300, Hold) + host(Act::Resize, S) + step(S + 10000, 3)},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    play(std::string("before ") + row.name, {step(0, 1)});
    play(row.name, row.acts);
  }
  for (const std::string& example : watch->examples()) std::cout << "  " << example << "\n";
  std::cout << "table: " << watch->mismatches() << " mismatches in " << watch->comparisons() << " comparisons\n";
  EXPECT_EQ(watch->mismatches(), 0) << "frames on the screen differed from their BackColor (examples above)";
  EXPECT_FALSE(pressesHeard().empty()) << "no switch press reached the keyboard: the table tried nothing";
}

// Seeded, so that a failure comes back with the same interleaving.
TEST_F(PixelTest, ARandomSweepOfInterleavingsLeavesNoFrameWrong) {
  constexpr unsigned Seed = 16;
  constexpr int Interleavings = 500;
  std::mt19937 random(Seed);
  const auto uniform = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  const QPoint keys[] = {centreOf("cmdAction1"), centreOf("cmdAction2"), centreOf("cmdAction3"),
                         centreOf("cmdAction4")};
  const auto randomStep = [&](int at) {
    switch (uniform(0, 5)) {
      case 0: return step(at, static_cast<std::int16_t>(uniform(1, 3)), 1);
      case 1: return step(at, 0, 2);
      default: return step(at, static_cast<std::int16_t>(uniform(1, 4)));
    }
  };
  for (int i = 0; i < Interleavings; ++i) {
    std::vector<Act> acts{randomStep(S)};
    for (int n = uniform(1, 2); n > 0; --n) {
      const int at = S + uniform(-3000, 3000), hold = uniform(50, 10000);
      switch (uniform(0, 2)) {
        case 0: acts = acts + press(space, at, hold); break;
        case 1: acts = acts + press(enter, at, hold); break;
        default: acts = acts + click(keys[uniform(0, 3)], at, hold); break;
      }
    }
    switch (uniform(0, 19)) {
      case 0: acts.push_back(host(Act::SetColor, S + uniform(-1000, 1000))); break;
      case 1:
        acts.push_back(host(Act::Hide, S - uniform(0, 2000)));
        acts.push_back(host(Act::Visible, S + uniform(0, 2000)));
        break;
      case 2: acts.push_back(host(Act::Resize, S + uniform(-2000, 2000))); break;
      default: break;
    }
    const std::string name = "interleaving " + std::to_string(i) + " of seed " + std::to_string(Seed);
    SCOPED_TRACE(name);
    play(name, acts);
    if (HasFatalFailure()) return;
  }
  for (const std::string& example : watch->examples()) std::cout << "  " << example << "\n";
  std::cout << "sweep: " << watch->mismatches() << " mismatches in " << watch->comparisons() << " comparisons\n";
  EXPECT_EQ(watch->mismatches(), 0) << "frames on the screen differed from their BackColor (examples above)";
  EXPECT_FALSE(pressesHeard().empty()) << "no switch press reached the keyboard: the sweep tried nothing";
}

}  // namespace
}  // namespace halmoret::window

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  QApplication app(argc, argv);
  if (QGuiApplication::platformName() != "xcb") {
    std::cout << "SKIPPED: needs an X server; run me through run_under_xvfb.sh\n";
    return 77;
  }
  return RUN_ALL_TESTS();
}
