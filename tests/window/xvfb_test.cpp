// The keyboard window on a real X server (run by run_under_xvfb.sh): mapped at
// its design size for the screen's logical DPI, frames in their colour, a
// screenshot left in the build tree (frmHalmoret-xvfb.png), and the
// tool-window toggle on a real window.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <iostream>

#include "forms/qt_access_p.h"
#include "forms_testing/scripted_input.h"
#include "window/frm_halmoret.h"

namespace halmoret::window {
namespace {

constexpr const char* kScreenshot = "frmHalmoret-xvfb.png";

// What the X server itself says of the window, through xwininfo.
struct XWindowInfo {
  bool viewable = false;
  int width = 0;
  int height = 0;
};

XWindowInfo askTheServer(WId id) {
  QProcess xwininfo;
  xwininfo.start("xwininfo", {"-id", QString::number(id)});
  if (!xwininfo.waitForFinished(10000) || xwininfo.exitCode() != 0) {
    ADD_FAILURE() << "xwininfo failed: " << xwininfo.readAllStandardError().toStdString();
    return {};
  }
  const QString out = QString::fromLocal8Bit(xwininfo.readAllStandardOutput());
  const auto number = [&](const char* field) {
    return QRegularExpression(QString(field) + ":\\s+(\\d+)").match(out).captured(1).toInt();
  };
  return {out.contains("Map State: IsViewable"), number("Width"), number("Height")};
}

// The window type the X server holds for the window (_NET_WM_WINDOW_TYPE).
QString windowType(WId id) {
  QProcess xprop;
  xprop.start("xprop", {"-id", QString::number(id), "_NET_WM_WINDOW_TYPE"});
  xprop.waitForFinished(10000);
  return QString::fromLocal8Bit(xprop.readAllStandardOutput());
}

TEST(OnXvfb, WindowIsMappedAtItsDesignSizeAndShowsItsFrames) {
  int argc = 1;
  char name[] = "window_xvfb_test";
  char* argv[] = {name, nullptr};
  QApplication app(argc, argv);
  ASSERT_EQ(QGuiApplication::platformName(), "xcb") << "run me through run_under_xvfb.sh";
  const double dpiX = QGuiApplication::primaryScreen()->logicalDotsPerInchX();
  const double dpiY = QGuiApplication::primaryScreen()->logicalDotsPerInchY();
  std::cout << "logical DPI " << dpiX << " x " << dpiY << "\n";
  const int expectedWidth = forms::twipsToPixels(3240, dpiX);
  const int expectedHeight = forms::twipsToPixels(1905, dpiY);
  if (dpiX == 96 && dpiY == 96) {
    EXPECT_EQ(expectedWidth, 216);
    EXPECT_EQ(expectedHeight, 127);
  }

  {
    FrmHalmoret window;
    window.Init(automation::False);
    window.setTop(100);
    window.setLeft(1000);
    window.show();
    QWidget* widget = forms::widgetOf(window.form());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
    // The first paint has reached the server once a frame shows its colour there.
    const QPoint inFrame = forms::widgetOf(window.form(), "frmAction1")->geometry().topLeft() + QPoint(3, 3);
    const bool painted = QTest::qWaitFor(
        [&] {
          return widget->screen()->grabWindow(widget->winId()).toImage().pixelColor(inFrame) == QColor(0xFF, 0xC0, 0xC0);
        },
        5000);
    EXPECT_TRUE(painted) << "the first paint did not reach the X server within 5 s";

    if (!QStandardPaths::findExecutable("xwininfo").isEmpty()) {
      const XWindowInfo info = askTheServer(widget->winId());
      EXPECT_TRUE(info.viewable);
      EXPECT_EQ(info.width, expectedWidth);
      EXPECT_EQ(info.height, expectedHeight);
    } else {
      std::cout << "xwininfo not installed: the size is checked on Qt's side only\n";
    }
    EXPECT_EQ(widget->size(), QSize(expectedWidth, expectedHeight));

    const QFontMetrics metrics(forms::widgetOf(window.form(), "cmdNext")->font());
    for (const QChar c : QString::fromUtf8("Επόμενο Πληκτρολόγιο Ένα Δύο Τρία Τέσσερα"))
      EXPECT_TRUE(metrics.inFont(c)) << "no glyph for U+" << std::hex << static_cast<int>(c.unicode());

    forms::saveScreenshot(window.form(), kScreenshot);
    std::cout << "screenshot saved as " << kScreenshot << " in the test's build directory\n";
    const QImage picture(kScreenshot);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), QSize(expectedWidth, expectedHeight));
    for (const char* frame : {"frmAction1", "frmAction2", "frmAction3", "frmAction4"}) {
      // Inside the frame's 120-twip margin, clear of its button.
      const QPoint p = forms::widgetOf(window.form(), frame)->geometry().topLeft() + QPoint(3, 3);
      EXPECT_EQ(picture.pixelColor(p), QColor(0xFF, 0xC0, 0xC0)) << frame;
    }

    // The tool-window style on the real display: a utility window, still
    // mapped; the second toggle brings the normal window back.
    for (const bool tool : {true, false}) {
      window.ToggleToolWindow();
      ASSERT_TRUE(QTest::qWaitForWindowExposed(widget));
      EXPECT_EQ(forms::isToolWindow(window.form()), tool);
      if (!QStandardPaths::findExecutable("xwininfo").isEmpty()) {
        EXPECT_TRUE(askTheServer(widget->winId()).viewable) << "tool window " << tool;
      }
      if (!QStandardPaths::findExecutable("xprop").isEmpty()) {
        EXPECT_EQ(windowType(widget->winId()).contains("_NET_WM_WINDOW_TYPE_UTILITY"), tool);
      }
    }
    window.unload();
  }
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace halmoret::window
