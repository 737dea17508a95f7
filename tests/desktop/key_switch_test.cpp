// The kit's key switch on a real X server (run through run_under_xvfb.sh):
// Space held down with the server's auto-repeat on and every core busy is
// one press and one release, at the moments the key went down and up, and
// the server sends no release before the key is let go. The reference
// host's switch under load, in every scanning mode and under three window
// managers, is held_switch_test.py's.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QProcess>
#include <QTest>
#include <QThread>
#include <QWidget>
#include <chrono>
#include <iostream>
#include <memory>
#include <vector>

#include <halmoret/forms/key_switch.h>
#include "window/x_input.h"

namespace halmoret::forms {
namespace {

using window::XInput;

// Every core kept busy while it lives, and for 120 s at most whatever
// becomes of the test.
class CpuBurner {
 public:
  CpuBurner() {
    for (int i = 0; i < QThread::idealThreadCount(); ++i) {
      auto& p = burners_.emplace_back(std::make_unique<QProcess>());
      p->start("timeout", {"120", "sh", "-c", "while :; do :; done"});
    }
  }
  // timeout passes SIGTERM on to its shell; SIGKILL would leave it spinning.
  ~CpuBurner() {
    for (auto& p : burners_) p->terminate();
    for (auto& p : burners_) p->waitForFinished(5000);
  }

 private:
  std::vector<std::unique_ptr<QProcess>> burners_;
};

// The server's auto-repeat, as the user's desktop has it by default.
void autoRepeatOn() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  const std::uint32_t on = XCB_AUTO_REPEAT_MODE_ON;
  xcb_change_keyboard_control(c, XCB_KB_AUTO_REPEAT_MODE, &on);
  std::free(xcb_get_keyboard_control_reply(c, xcb_get_keyboard_control(c), nullptr));
  xcb_disconnect(c);
}

// Space's releases as Qt reads them from the server, before the switch
// sees them (a filter installed later is asked first).
class ReleasesRead final : public QObject {
 public:
  ReleasesRead() { qApp->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) ++count;
    return false;
  }
};

struct Edge {
  bool down;
  std::uint64_t stamp;
};

class KeySwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!input.ok()) GTEST_SKIP() << "the X server has no XTest extension";
    autoRepeatOn();
    window.setGeometry(0, 0, 300, 200);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window)) << "the window did not get the focus";
    releases = std::make_unique<ReleasesRead>();
    space = input.keycodeOf(window::KeysymSpace);
    ASSERT_NE(space, 0);
  }

  // Holds Space for `ms` and waits for the release to be heard.
  void hold(int ms) {
    edges.clear();
    releases->count = 0;
    input.keyDown(space);
    input.sync();
    QTest::qWait(ms);
    input.keyUp(space);
    input.sync();
    for (int i = 0; i < 100 && (edges.empty() || edges.back().down); ++i) QTest::qWait(50);
    QTest::qWait(200);  // anything more would have come by now
  }

  QWidget window;
  XInput input;
  std::unique_ptr<ReleasesRead> releases;
  std::uint8_t space = 0;
  std::vector<Edge> edges;
  KeySwitch keySwitch{[this](KeySwitch::Key key, bool down, std::uint64_t stamp) {
    if (key == KeySwitch::Key::Space) edges.push_back({down, stamp});
  }};
};

TEST_F(KeySwitchTest, AHeldSpaceIsOnePressAndOneReleaseUnderLoad) {
  const CpuBurner burner;
  for (const int ms : {200, 1000, 3000}) {
    SCOPED_TRACE(std::to_string(ms) + " ms held");
    hold(ms);
    std::string heard;
    for (const Edge& e : edges) heard += (e.down ? "down@" : "up@") + std::to_string(e.stamp) + " ";
    std::cout << ms << " ms held: " << heard << "\n";
    // The server repeats the press, never the release: whatever the load,
    // nothing is left to tell a repeat from a release by timing.
    EXPECT_EQ(releases->count, 1) << "releases read while the key was held";
    ASSERT_EQ(edges.size(), 2u) << heard;
    EXPECT_TRUE(edges[0].down && !edges[1].down) << heard;
    // Stamped by the server as the key went down and up.
    const auto held = static_cast<std::int64_t>(edges[1].stamp - edges[0].stamp);
    EXPECT_GE(held, ms - 20) << heard;
  }
}

}  // namespace
}  // namespace halmoret::forms

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (QGuiApplication::platformName() != "xcb") {
    std::cout << "SKIPPED: needs an X server; run me through run_under_xvfb.sh\n";
    return 77;
  }
  return RUN_ALL_TESTS();
}
