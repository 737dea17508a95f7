// halmoret-press-path: the time from an XTest key-down to the host hearing
// it, on the X server of DISPLAY, in one process so that both ends read one
// clock. `kit`: the host's window takes the switch, the host kit's scanner
// selects the highlighted key and pressHighlightedKey delivers it, and the
// time is taken in the hub's VKPressed (a fresh hub object per call). `bare`:
// a bare Qt window's key handler. Prints the median and p99 in ms.
// Usage: halmoret-press-path kit|bare [PRESSES]
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <halmoret/automation/class_table.h>
#include <halmoret/core/scan_vocabulary.h>
#include <halmoret/hostkit/host_kit.h>
#include <halmoret/hostkit/scanner.h>
#include <halmoret/hostkit/selection.h>
#include "components/classes.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace halmoret;

// The host's own window, which has the window system's focus: Space on it
// is the switch.
class SwitchWindow final : public QWidget {
 public:
  std::function<void(bool down)> onSwitch;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) onSwitch(true);
  }
  void keyReleaseEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Space && !event->isAutoRepeat()) onSwitch(false);
  }
};

// XTest on a connection of its own, as a switch interface's driver would be.
class FakeSwitch {
 public:
  FakeSwitch() : connection_(xcb_connect(nullptr, nullptr)) {
    const xcb_setup_t* setup = xcb_get_setup(connection_);
    const auto first = setup->min_keycode;
    const int count = setup->max_keycode - first + 1;
    auto* map = xcb_get_keyboard_mapping_reply(connection_, xcb_get_keyboard_mapping(connection_, first, count), nullptr);
    const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(map);
    for (int i = 0; i < count * map->keysyms_per_keycode; ++i)
      if (syms[i] == 0x20) {  // XK_space
        space_ = static_cast<xcb_keycode_t>(first + i / map->keysyms_per_keycode);
        break;
      }
    free(map);
  }
  ~FakeSwitch() { xcb_disconnect(connection_); }
  bool usable() const { return space_ != 0; }
  void send(bool down) {
    xcb_test_fake_input(connection_, down ? XCB_KEY_PRESS : XCB_KEY_RELEASE, space_, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    xcb_flush(connection_);
  }

 private:
  xcb_connection_t* connection_;
  xcb_keycode_t space_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  const int presses = argc > 2 ? std::atoi(argv[2]) : 300;
  if ((mode != "kit" && mode != "bare") || presses < 1) {
    std::fprintf(stderr, "usage: halmoret-press-path kit|bare [PRESSES]\n");
    return 2;
  }
  QApplication app(argc, argv);
  FakeSwitch fake;
  if (!fake.usable()) {
    std::fprintf(stderr, "halmoret-press-path: the X server has no Space key\n");
    return 1;
  }
  std::vector<double> delays;
  Clock::time_point sent;
  const auto heard = [&] { delays.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count()); };

  SwitchWindow window;
  window.resize(200, 100);
  std::unique_ptr<hostkit::HostKit> kit;
  automation::ObjectPtr keyboard;
  std::unique_ptr<hostkit::Scanner> scanner;
  const auto millis = [] {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now().time_since_epoch()).count();
  };
  if (mode == "kit") {
    for (automation::ClassInfo& c : components::classes()) automation::ClassTable::process().add(std::move(c));
    kit = std::make_unique<hostkit::HostKit>(hostkit::Callbacks{.VKPressed = [&](const std::string&) { heard(); }});
    keyboard = automation::CreateObject("Halmoret.Scannable").value();
    const std::string identity = automation::ClsidFromProgId("Halmoret.Publisher").value();
    using automation::Arg;
    keyboard->invoke("clsLindquay", "SetColor", {Arg::byValue(0xE6F5FF), Arg::byValue(0x0080FF), Arg::byValue(std::int16_t{0})})
        .value();
    // Step scanning, on key Two: every press selects it (VKPressed alone).
    scanner = std::make_unique<hostkit::Scanner>(hostkit::ScanSettings{.mode = hostkit::ScanMode::Step, .ignoreRepeatMs = 0});
    scanner->start(millis());
    scanner->switchDown(hostkit::SwitchRole::Move, millis(), millis());
    scanner->switchUp(hostkit::SwitchRole::Move, millis(), millis());
    keyboard->invoke("clsLindquay", "Timer", {Arg::byValue(std::int16_t{2}), Arg::byValue(identity), Arg::byValue(core::scan::Item)})
        .value();
    window.onSwitch = [&](bool down) {
      const hostkit::Millis now = millis();
      const hostkit::ScanOutput out = down ? scanner->switchDown(hostkit::SwitchRole::Select, now, now)
                                           : scanner->switchUp(hostkit::SwitchRole::Select, now, now);
      if (out.select) hostkit::pressHighlightedKey(*keyboard);
    };
  } else {
    window.onSwitch = [&](bool down) {
      if (down) heard();
    };
  }
  window.show();
  window.activateWindow();

  // A press every 40 ms, held 10 ms, once the window has the focus.
  int sentCount = 0;
  QTimer pacer;
  QObject::connect(&pacer, &QTimer::timeout, [&] {
    if (!window.isActiveWindow()) {
      window.activateWindow();
      return;
    }
    if (sentCount == presses) return app.quit();
    sent = Clock::now();
    fake.send(true);
    ++sentCount;
    QTimer::singleShot(10, [&] { fake.send(false); });
  });
  pacer.start(40);
  QTimer::singleShot(std::chrono::seconds(10 + presses / 10), [&] { app.exit(1); });  // bounded, whatever happens
  const int status = app.exec();
  keyboard.reset();
  kit.reset();
  if (delays.size() != static_cast<std::size_t>(presses)) {
    std::fprintf(stderr, "halmoret-press-path: %zu of %d presses heard (status %d)\n", delays.size(), presses, status);
    return 1;
  }
  std::sort(delays.begin(), delays.end());
  const double p99 = delays[std::min(delays.size() - 1, static_cast<std::size_t>(0.99 * static_cast<double>(delays.size())))];
  std::printf("%s %.3f %.3f\n", mode.c_str(), delays[delays.size() / 2], p99);
  return 0;
}
