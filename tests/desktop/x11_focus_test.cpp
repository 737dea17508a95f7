// Who has the desktop's focus while the keyboard scans, under openbox, icewm
// and fluxbox (the WindowManager rows of with_window_manager.sh): a scan
// step moves the focus to the key inside the keyboard window, and takes the
// desktop's focus only from the host's own windows or from nobody. Another
// program's window keeps it, and what the user types there all arrives.

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QRegularExpression>
#include <QTimer>
#include <chrono>
#include <iostream>
#include <thread>

#include <halmoret/forms/desktop_focus.h>
#include "core/keyboard.h"
#include "forms_testing/scripted_input.h"
#include "window/x_input.h"
#include "x11_desktop.h"

namespace halmoret::window {
namespace {

constexpr const char* kIdentity = "{focus}";
constexpr core::Colour kPale = 0x00F0F0F0;
constexpr core::Colour kStrong = 0x000000C0;
// What the user types in the other window: letters and spaces, 79 characters.
constexpr std::string_view kTyped = "the quick brown fox jumps over the lazy dog and the switch user types on calmly";
static_assert(kTyped.size() == 79);

// Key events that reach the keyboard window's controls: a selection there.
class KeysReaching final : public QObject {
 public:
  explicit KeysReaching(QWidget& window) : window_(window) { qApp->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* target = qobject_cast<QWidget*>(watched);
    if (event->type() == QEvent::KeyPress && target && target->window() == &window_) ++count;
    return false;
  }

 private:
  QWidget& window_;
};

class DesktopFocus : public WindowManager {
 protected:
  void SetUp() override {
    WindowManager::SetUp();
    if (IsSkipped()) return;
    ASSERT_NO_FATAL_FAILURE(waitUntilManaged("_NET_WM_WINDOW_TYPE_TOOLBAR"));
    keyboard.SetColor(window, kPale, kStrong, 0);
  }
  void TearDown() override {
    forms::setFocusFromOtherApplications(false);
    WindowManager::TearDown();
  }
  void step(std::int16_t key) { keyboard.scanStep(window, key, kIdentity, 0); }
  // The keyboard active, as while the host scans with nobody else's window up.
  void activeFirst() {
    step(1);
    ASSERT_TRUE(eventually([&] { return activeIs(hex(id())); }, Answer))
        << "nobody had the focus, and the keyboard did not take it: " << rootProperty("_NET_ACTIVE_WINDOW").toStdString()
        << ", the input focus on " << hex(inputFocus()).toStdString() << ", the keyboard " << hex(id()).toStdString();
  }

  core::Keyboard keyboard{kIdentity};
};

// Qt learns of a focus lost some time after the window system moved it, and
// a step may come before its event loop has read the notice at all: in
// neither case may the step take the focus back.
TEST_F(DesktopFocus, AScanStepLeavesTheFocusWithAnotherApplication) {
  enum class Heard { ByQt, JustNow, NotYet };
  const struct {
    const char* when;
    Heard heard;
  } rows[] = {{"Qt has heard of the focus lost", Heard::ByQt},
              {"just after the other window took the focus", Heard::JustNow},
              {"before the event loop heard of it", Heard::NotYet}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.when);
    ASSERT_NO_FATAL_FAILURE(activeFirst());
    Cover cover;
    const auto taken = [&] { return inputFocus() != id() && activeIs(cover.id()); };
    if (row.heard == Heard::NotYet) {
      bool done = false;
      for (int i = 0; i < OwnAccord * 20 && !done; ++i) {
        done = taken();
        if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
      ASSERT_TRUE(done) << "the other window did not take the focus";
      // A step comes milliseconds after the focus left, not microseconds.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else {
      ASSERT_TRUE(eventually(taken)) << "the other window did not take the focus";
      if (row.heard == Heard::ByQt) {
        ASSERT_TRUE(eventually([&] { return QApplication::activeWindow() != widget(window); }));
      }
    }
    step(3);
    EXPECT_EQ(forms::focusOwner(window.form()), "cmdAction3") << "the step's key has the focus inside the window";
    EXPECT_FALSE(changedWithin([&] { return !taken(); }))
        << "the keyboard took the focus: " << rootProperty("_NET_ACTIVE_WINDOW").toStdString();
    step(4);
    EXPECT_EQ(forms::focusOwner(window.form()), "cmdAction4");
    EXPECT_FALSE(changedWithin([&] { return !taken(); })) << "at the next step";
  }
}

// A switch user types in another program while the keyboard scans beside
// it, a step every 100 ms: every character arrives there, its window keeps
// the focus throughout, and no key reaches the keyboard.
TEST_F(DesktopFocus, TypingBesideTheScanningKeyboardAllArrives) {
  XInput input;
  if (!input.ok()) GTEST_SKIP() << "the X server has no XTest extension";
  ASSERT_NO_FATAL_FAILURE(activeFirst());
  Cover cover;
  ASSERT_TRUE(eventually([&] { return inputFocus() != id() && activeIs(cover.id()); }))
      << "the other window did not take the focus";
  ASSERT_TRUE(eventually([&] { return cover.lines().contains("activated"); })) << "it never heard it was active";
  const int activationsBefore = static_cast<int>(cover.lines().count("activated"));
  KeysReaching keysToKeyboard(*widget(window));
  std::int16_t key = 1;
  QTimer scanner;
  QObject::connect(&scanner, &QTimer::timeout, [&] {
    step(key);
    key = static_cast<std::int16_t>(key % 4 + 1);
  });
  scanner.start(100);
  int focusChanges = 0;
  QString lastActive = rootProperty("_NET_ACTIVE_WINDOW");
  for (const char c : kTyped) {
    const std::uint8_t code = input.keycodeOf(static_cast<unsigned char>(c));
    ASSERT_NE(code, 0) << "no key for '" << c << "'";
    input.keyDown(code);
    QTest::qWait(15);
    input.keyUp(code);
    QTest::qWait(45);
    if (const QString active = rootProperty("_NET_ACTIVE_WINDOW"); active != lastActive) {
      ++focusChanges;
      lastActive = active;
    }
  }
  input.sync();
  const auto typed = [&] { return static_cast<int>(cover.lines().filter(QRegularExpression("^typed ")).size()); };
  eventually([&] { return typed() >= static_cast<int>(kTyped.size()); }, Answer);
  scanner.stop();
  const QString received = cover.lines().filter(QRegularExpression("^typed ")).join("").remove("typed ");
  const int deactivations = static_cast<int>(cover.lines().count("deactivated"));
  std::cout << "typed " << kTyped.size() << " characters beside the scanning keyboard: " << typed()
            << " reached the other window, " << focusChanges << " changes of the active window, " << deactivations
            << " deactivations of the other window, " << keysToKeyboard.count << " key presses reached the keyboard\n";
  EXPECT_EQ(received.toStdString(), kTyped);
  EXPECT_EQ(focusChanges, 0);
  EXPECT_EQ(deactivations, 0);
  EXPECT_EQ(cover.lines().count("activated"), activationsBefore);
  EXPECT_EQ(keysToKeyboard.count, 0) << "a key reached the keyboard: a selection";
}

// A window the host has just opened holds the desktop's focus for the host:
// the step takes it to the keyboard, its key focused.
TEST_F(DesktopFocus, AScanStepTakesTheFocusFromAWindowOfTheHostItself) {
  QWidget hostWindow;
  hostWindow.setWindowTitle("the host's own window");
  hostWindow.setGeometry(0, 0, 600, 400);
  hostWindow.show();
  hostWindow.activateWindow();
  const QString hostId = hex(hostWindow.winId());
  ASSERT_TRUE(eventually([&] { return inputFocus() == hostWindow.winId() && activeIs(hostId); }))
      << "the host's window did not take the focus: " << rootProperty("_NET_ACTIVE_WINDOW").toStdString();
  step(2);
  EXPECT_EQ(forms::focusOwner(window.form()), "cmdAction2");
  EXPECT_TRUE(eventually([&] { return activeIs(hex(id())) && inputFocus() == id(); }, Answer))
      << "the host's window kept the focus: " << rootProperty("_NET_ACTIVE_WINDOW").toStdString();
}

// A host that is the user's only application may take the focus from others:
// at its explicit request, or at each step once it allows it.
TEST_F(DesktopFocus, AHostMayTakeTheFocusFromAnotherApplicationWhenItAsks) {
  const struct {
    const char* how;
    std::function<void()> ask;
  } rows[] = {{"takeDesktopFocus", [&] { forms::takeDesktopFocus(window.nativeHandle()); }},
              {"a step, focus from others allowed", [&] {
                 forms::setFocusFromOtherApplications(true);
                 step(2);
               }}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.how);
    Cover cover;
    ASSERT_TRUE(eventually([&] { return inputFocus() != id() && activeIs(cover.id()); }))
        << "the other window did not take the focus";
    // The user has typed there since the keyboard's process last heard an
    // event: a manager that keeps applications from stealing the focus
    // refuses a request as an application's, not the user's through a pager.
    XInput input;
    if (!input.ok()) GTEST_SKIP() << "the X server has no XTest extension";
    const std::uint8_t letter = input.keycodeOf('a');
    input.keyDown(letter);
    input.keyUp(letter);
    ASSERT_TRUE(eventually([&] { return cover.lines().contains("typed a"); }, Answer)) << "the other window heard nothing";
    row.ask();
    EXPECT_TRUE(eventually([&] { return activeIs(hex(id())); }, Answer))
        << "the other window kept the focus: " << rootProperty("_NET_ACTIVE_WINDOW").toStdString();
    forms::setFocusFromOtherApplications(false);
  }
}

}  // namespace
}  // namespace halmoret::window
