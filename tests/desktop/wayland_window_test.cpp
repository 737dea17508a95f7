// The keyboard window on a Wayland compositor (run through
// run_under_weston.sh, whose weston renders the screen and lets
// weston-screenshooter read it back): the title bar offers no minimize or
// maximize, before and after the "Resize" style, and a maximized or
// full-screen state the compositor gives the window is given up again, the
// window left shown at its size. WaylandShortcuts needs weston on X11
// (run_under_xvfb.sh, then run_under_weston.sh --on-x11): XTest presses of
// weston's own shortcuts for maximize and full screen.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <functional>
#include <iostream>
#include <iterator>
#include <string>

#include "forms/qt_access_p.h"
#include "window/frm_halmoret.h"
#include "x_input.h"

namespace halmoret::window {
namespace {

const QColor kDesignFrame(0xFF, 0xC0, 0xC0);
// The desktop's colour, as weston.ini sets it.
const QColor kDesktop(0x20, 0x40, 0x60);

// The screen as the compositor shows it.
QImage screenshot() {
  QTemporaryDir dir;
  QProcess p;
  p.setWorkingDirectory(dir.path());
  p.start("weston-screenshooter", {});
  if (!p.waitForFinished(30000) || p.exitCode() != 0) {
    ADD_FAILURE() << "weston-screenshooter failed: " << p.readAllStandardError().toStdString();
    return {};
  }
  const QStringList files = QDir(dir.path()).entryList({"*.png"});
  if (files.isEmpty()) {
    ADD_FAILURE() << "weston-screenshooter left no picture";
    return {};
  }
  return QImage(dir.filePath(files.first())).convertToFormat(QImage::Format_RGB32);
}

QWidget* widget(FrmHalmoret& window) { return forms::widgetOf(window.form()); }

// Where the keyboard's client area is on the screen: found by its frames,
// which show their design colour; empty when no frame shows.
QRect clientOnScreen(const QImage& shot, FrmHalmoret& window) {
  QRect frames;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x)
      if (shot.pixelColor(x, y) == kDesignFrame) frames |= QRect(x, y, 1, 1);
  if (frames.isEmpty()) return {};
  const QPoint first = forms::widgetOf(window.form(), "frmAction1")->pos();
  return {frames.topLeft() - first, widget(window)->size()};
}

// Where Qt's decoration draws its title bar and buttons over a client area:
// the bar is 30 pixels high and 3 wider on each side; each button is 18
// pixels square, 6 below the bar's top, close 8 from its right end, then
// maximize and minimize, 5 apart.
constexpr int TitleBarHeight = 30, SideMargin = 3, ButtonSize = 18;
QRect titleBar(const QRect& client) {
  return {client.left() - SideMargin, client.top() - TitleBarHeight, client.width() + 2 * SideMargin, TitleBarHeight};
}
QRect buttonArea(const QRect& client, int fromRightEnd) {
  const QRect bar = titleBar(client);
  return {bar.right() + 1 - fromRightEnd, bar.top() + 6, ButtonSize, ButtonSize};
}
const struct {
  const char* name;
  int fromRightEnd;
  bool allowed;
} TitleButtons[] = {{"close", 26, true}, {"maximize", 49, false}, {"minimize", 72, false}};

QSet<QRgb> colours(const QImage& shot, const QRect& area) {
  QSet<QRgb> found;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) found.insert(shot.pixel(x, y));
  return found;
}
// A button shows a glyph: its square is not of one colour.
bool glyphIn(const QImage& shot, const QRect& area) { return colours(shot, area).size() > 1; }

// How much of the screen shows the desktop: most of it, unless a window
// fills the screen (weston shows black around a full-screen window smaller
// than the screen).
double desktopShare(const QImage& shot) {
  if (shot.isNull()) return 0;
  long desktop = 0;
  for (int y = 0; y < shot.height(); ++y)
    for (int x = 0; x < shot.width(); ++x) desktop += shot.pixelColor(x, y) == kDesktop;
  return double(desktop) / (double(shot.width()) * shot.height());
}

// Polls until `done` holds, with a round trip to the compositor each time;
// false after about `seconds`.
bool eventually(const std::function<bool()>& done, int seconds = 5) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (done()) return true;
    QGuiApplication::sync();  // a round trip: the compositor's answers are in
    QTest::qWait(50);
  }
  return done();
}

class WaylandWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    window.Init(automation::False);
    window.setTop(1500);
    window.setLeft(1500);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget(window)));
    ASSERT_TRUE(shown()) << "the compositor does not show the keyboard";
  }
  void TearDown() override {
    window.unload();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  // Until the compositor shows the keyboard's frames; where it shows them.
  bool shown() {
    return eventually([&] {
      shot = screenshot();
      client = clientOnScreen(shot, window);
      return !client.isEmpty();
    });
  }
  void inEachStyle(const std::function<void(const char*)>& check) {
    const struct {
      const char* name;
      bool toggle;
    } styles[] = {{"designed", false}, {"Resize once: the tool window", true}, {"Resize twice: back", true}};
    for (const auto& style : styles) {
      if (style.toggle) window.ToggleToolWindow();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(widget(window))) << style.name;
      ASSERT_TRUE(shown()) << style.name << ": the compositor does not show the keyboard";
      check(style.name);
    }
  }

  // After a request to fill the screen: the keyboard is shown at its size,
  // not maximized or full screen, and the screen around it is the desktop.
  // The window may have been made anew, and the compositor placed it anew.
  void expectShownAtItsSize() {
    const QSize before = client.size();
    const auto states = [&] { return widget(window)->windowHandle()->windowStates(); };
    const bool givenUp = eventually([&] {
      shot = screenshot();
      client = clientOnScreen(shot, window);
      return !(states() & (Qt::WindowMaximized | Qt::WindowFullScreen)) && client.size() == before &&
             desktopShare(shot) > 0.5;
    });
    EXPECT_TRUE(givenUp) << "states " << states().toInt() << "; client area " << client.width() << "x"
                         << client.height() << ", was " << before.width() << "x" << before.height()
                         << "; the desktop shows on " << int(100 * desktopShare(shot)) << "% of the screen";
    EXPECT_EQ(widget(window)->size(), before);
    EXPECT_TRUE(window.form().visible());
  }

  FrmHalmoret window;
  QImage shot;
  QRect client;
};

TEST_F(WaylandWindow, TitleBarOffersNoMinimizeOrMaximize) {
  inEachStyle([&](const char* style) {
    SCOPED_TRACE(style);
    const QRect bar = titleBar(client);
    const QSet<QRgb> barColours = colours(shot, bar.intersected(shot.rect()));
    std::string buttons;
    for (const auto& button : TitleButtons) {
      const bool drawn = glyphIn(shot, buttonArea(client, button.fromRightEnd).intersected(shot.rect()));
      if (drawn) buttons += std::string(" ") + button.name;
      if (!button.allowed) {
        EXPECT_FALSE(drawn) << "the title bar shows a " << button.name << " button";
      }
    }
    std::cout << style << ": client area " << client.width() << "x" << client.height() << " at " << client.x() << ","
              << client.y() << "; title bar "
              << (barColours == QSet<QRgb>{kDesktop.rgb()} ? "none (the desktop shows)" : "drawn")
              << "; buttons:" << (buttons.empty() ? " none" : buttons) << "\n";
  });
}

// What Qt's decoration's maximize button asks for, and what the compositor
// gives on its own shortcuts (weston: Super+Shift+M, Super+Shift+F).
TEST_F(WaylandWindow, ScreenFillingStatesAreGivenUp) {
  const struct {
    const char* name;
    Qt::WindowState state;
  } requests[] = {{"maximized", Qt::WindowMaximized}, {"full screen", Qt::WindowFullScreen}};
  inEachStyle([&](const char* style) {
    for (const auto& request : requests) {
      SCOPED_TRACE(std::string(style) + ", " + request.name);
      widget(window)->windowHandle()->setWindowStates(request.state);
      expectShownAtItsSize();
    }
  });
}

// Weston's shortcuts, pressed on weston's keyboard, act on the window that
// has the keyboard focus: the keyboard window, which weston activates when
// it shows it. A window made anew (the "Resize" style, a state given up) has
// it only a moment after Qt shows it, and Qt cannot tell that moment: a
// shortcut pressed before goes nowhere, and is pressed again.
TEST_F(WaylandWindow, CompositorShortcutsLeaveTheKeyboardAtItsSize) {
  XInput input;
  if (!input.ok()) GTEST_SKIP() << "no X server feeds weston's input: run me on weston on X11";
  constexpr std::uint32_t SuperL = 0xffeb, ShiftL = 0xffe1, LetterM = 0x6d, LetterF = 0x66;
  const struct {
    const char* name;
    std::uint32_t letter;
  } shortcuts[] = {{"Super+Shift+M, maximize", LetterM}, {"Super+Shift+F, full screen", LetterF}};
  inEachStyle([&](const char* style) {
    for (const auto& shortcut : shortcuts) {
      SCOPED_TRACE(std::string(style) + ", " + shortcut.name);
      bool filled = false;
      const QMetaObject::Connection watch =
          QObject::connect(widget(window)->windowHandle(), &QWindow::windowStateChanged, [&](Qt::WindowState state) {
            filled = filled || state == Qt::WindowMaximized || state == Qt::WindowFullScreen;
          });
      const std::uint8_t keys[] = {input.keycodeOf(SuperL), input.keycodeOf(ShiftL), input.keycodeOf(shortcut.letter)};
      for (std::uint8_t key : keys) ASSERT_NE(key, 0) << "the X server's keyboard map lacks a key";
      for (int attempt = 0; attempt < 5 && !filled; ++attempt) {
        for (std::uint8_t key : keys) input.keyDown(key);
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key) input.keyUp(*key);
        input.sync();
        eventually([&] { return filled; }, 1);
      }
      ASSERT_TRUE(filled) << "weston did not take the shortcut";
      expectShownAtItsSize();
      QObject::disconnect(watch);
    }
  });
}

}  // namespace
}  // namespace halmoret::window

int main(int argc, char** argv) {
  // The Wayland platform, or a platform without a screen that says it could
  // not start (the test then skips).
  qputenv("QT_QPA_PLATFORM", "wayland;offscreen");
  QApplication app(argc, argv);
  ::testing::InitGoogleTest(&argc, argv);
  if (!QGuiApplication::platformName().startsWith("wayland")) {
    std::cout << "SKIPPED: Qt's Wayland platform could not start (qt6-wayland, a compositor: run me through "
                 "run_under_weston.sh)\n";
    return 77;
  }
  if (QStandardPaths::findExecutable("weston-screenshooter").isEmpty()) {
    std::cout << "SKIPPED: weston-screenshooter is not installed (Debian's weston)\n";
    return 77;
  }
  return RUN_ALL_TESTS();
}
