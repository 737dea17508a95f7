#pragma once
// What the keyboard window's tests on a real X server share (run through
// run_under_xvfb.sh, and under a window manager through
// with_window_manager.sh): X clients run for their output, waits with a
// deadline, the keyboard window under a manager, and another program's
// window beside it.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QColor>
#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "window/frm_halmoret.h"

namespace halmoret::window {

// Output of an X client; nullopt, with its error output in `error`, when it fails.
std::optional<QString> tryRun(const QString& program, const QStringList& arguments, std::string* error = nullptr);
// Output of an X client, "" when it fails (a failure of the test).
QString run(const QString& program, const QStringList& arguments);
QString xprop(WId window, const char* property);
QString rootProperty(const char* property);

// Polls until `done` holds, the event loop running; false after `seconds`.
// What a window manager or an X server does of its own accord may take 30
// seconds on a loaded machine; its answer to a request of the keyboard's,
// once it manages the window, comes within a round trip or two.
constexpr int OwnAccord = 30;
constexpr int Answer = 3;
bool eventually(const std::function<bool()>& done, int seconds = OwnAccord);
// A manager that takes a request does so within a moment; one that refuses
// it does nothing, so this waits the moment out unless the window changes.
bool changedWithin(const std::function<bool()>& changed);

bool underManager(const char* name);

// Whether the X server shows the window (mapped, its manager's frame too),
// at what size and where on the screen.
struct Shown {
  bool viewable = false;
  QSize size;
  QPoint at;
};
Shown onTheScreen(WId id);

QString hex(WId window);
// The window the manager frames the window in, the child of the root window
// that holds it: a new one each time the manager takes the window anew; ""
// while it frames it in none (or the frame climbed through is destroyed
// meanwhile, as the manager takes the window anew).
QString frameOf(WId id);
// The windows on the root window, top first as the X server stacks them.
QStringList topLevelsTopFirst();
QWidget* widget(FrmHalmoret& window);
// The screen's pixels over a frame of the keyboard, clear of its button.
QColor onScreenOverFrame(FrmHalmoret& window, const char* frame);
// The X input focus, asked on a connection of the test's own: the
// keyboard's event loop does not run meanwhile.
xcb_window_t inputFocus();
// Whether the window manager names `id` the active window.
bool activeIs(const QString& id);

class WindowManager : public ::testing::Test {
 protected:
  void SetUp() override {
    if (rootProperty("_NET_SUPPORTING_WM_CHECK").indexOf("window id") < 0)
      GTEST_SKIP() << "no window manager on this display: run me through with_window_manager.sh";
    window.Init(automation::False);
    window.setTop(1500);
    window.setLeft(1500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget(window)));
    ASSERT_TRUE(eventually([&] { return !xprop(id(), "_NET_WM_ALLOWED_ACTIONS").contains("not found"); }))
        << "the window manager did not take the keyboard window";
  }
  void TearDown() override {
    window.unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  WId id() { return widget(window)->winId(); }
  // Until the window manager has taken the window as a keyboard of `type`.
  // The window's own hints are there before the manager has mapped it, so
  // the wait is for the manager's WM_STATE first; what is then still
  // missing after a few seconds is named. After a change that hides and
  // shows the window (the "Resize" style does), the manager holds it as
  // before until it has let it go and taken it anew, in a new frame: what it
  // is asked meanwhile, it does to the window it is about to let go.
  void waitUntilManaged(const char* type, const QString& framedBefore = {}) {
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget(window)));
    if (!framedBefore.isEmpty()) {
      ASSERT_TRUE(eventually([&] {
        const QString frame = frameOf(id());
        return !frame.isEmpty() && frame != framedBefore;
      })) << "the window manager did not take the keyboard window anew; it is framed in "
          << frameOf(id()).toStdString();
    }
    ASSERT_TRUE(eventually([&] { return xprop(id(), "WM_STATE").contains("Normal"); }))
        << "the window manager did not map the keyboard window: " << xprop(id(), "WM_STATE").toStdString();
    const auto missing = [&] {
      std::string out;
      const QString state = xprop(id(), "_NET_WM_STATE");
      for (const char* s : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
        if (!state.contains(s)) out += std::string(" ") + s;
      if (!xprop(id(), "_NET_WM_WINDOW_TYPE").contains(type)) out += std::string(" _NET_WM_WINDOW_TYPE ") + type;
      return out;
    };
    ASSERT_TRUE(eventually([&] { return missing().empty(); }, Answer))
        << "managed, but missing:" << missing() << "\n  " << xprop(id(), "_NET_WM_WINDOW_TYPE").toStdString()
        << "\n  " << xprop(id(), "_NET_WM_STATE").toStdString() << "\n  "
        << (onTheScreen(id()).viewable ? "viewable" : "not viewable");
    settled();
  }
  // The keyboard has read what the X server sent it so far, as a keyboard
  // whose event loop runs has: the checks above read the server, and when
  // they hold at once the test has not let the keyboard read its events.
  // A request sent before it had, came before the map and the activation
  // it still owed the "Resize" style, and those undid it (fluxbox's
  // minimize then looked missed).
  static void settled() { QGuiApplication::sync(); }

  void inEachStyle(const std::function<void(const QSize&)>& check);
  // Mapped, managed as a normal window, and of `size` on the screen.
  bool shownAt(const QSize& size);

  FrmHalmoret window;
};

// Another program's window, raised over the keyboard and active (this test
// program run with --cover). It prints its window id, then a line for each
// key typed on it ("typed " and the text) and each change of its activation
// ("activated", "deactivated"), until it is killed.
class Cover {
 public:
  Cover();
  ~Cover();
  const QString& id() const { return id_; }
  // What it has printed since it started, its window id aside.
  QStringList lines();

 private:
  QProcess process_;
  QString id_;
  QStringList lines_;
};

}  // namespace halmoret::window
