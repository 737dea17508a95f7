#include "x11_desktop.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <iostream>

#include "forms/qt_access_p.h"

namespace halmoret::window {

// Output of an X client; nullopt, with its error output in `error`, when it fails.
std::optional<QString> tryRun(const QString& program, const QStringList& arguments, std::string* error) {
  QProcess p;
  p.start(program, arguments);
  if (!p.waitForFinished(10000) || p.exitCode() != 0) {
    if (error) *error = p.readAllStandardError().toStdString();
    return std::nullopt;
  }
  return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// Output of an X client, "" when it fails (a failure of the test).
QString run(const QString& program, const QStringList& arguments) {
  std::string error;
  if (const std::optional<QString> out = tryRun(program, arguments, &error)) return *out;
  ADD_FAILURE() << program.toStdString() << " failed: " << error;
  return {};
}

QString xprop(WId window, const char* property) {
  return run("xprop", {"-id", QString::number(window), property}).trimmed();
}

QString rootProperty(const char* property) { return run("xprop", {"-root", property}).trimmed(); }

// Polls until `done` holds, the event loop running; false after `seconds`.
// What a window manager or an X server does of its own accord may take 30
// seconds on a loaded machine; its answer to a request of the keyboard's,
// once it manages the window, comes within a round trip or two.
bool eventually(const std::function<bool()>& done, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    if (done()) return true;
    QTest::qWait(50);
  }
  return done();
}

bool underManager(const char* name) {
  const char* manager = std::getenv("HALMORET_WINDOW_MANAGER");
  return manager && std::string(manager) == name;
}

Shown onTheScreen(WId id) {
  const QString out = run("xwininfo", {"-id", QString::number(id)});
  const auto number = [&](const char* field) {
    return QRegularExpression(QString(field) + ":\\s+(\\d+)").match(out).captured(1).toInt();
  };
  return {out.contains("Map State: IsViewable"), {number("Width"), number("Height")},
          {number("Absolute upper-left X"), number("Absolute upper-left Y")}};
}

QString hex(WId window) { return "0x" + QString::number(window, 16); }

// The window the manager frames the window in, the child of the root window
// that holds it: a new one each time the manager takes the window anew; ""
// while it frames it in none (or the frame climbed through is destroyed
// meanwhile, as the manager takes the window anew).
QString frameOf(WId id) {
  const QRegularExpression parentLine("Parent window id: (0x[0-9a-f]+)( \\(the root window\\))?");
  QString window = hex(id), frame;
  for (int depth = 0; depth < 8; ++depth) {
    const QRegularExpressionMatch parent =
        parentLine.match(tryRun("xwininfo", {"-children", "-id", window}).value_or(QString()));
    if (!parent.hasMatch() || !parent.captured(2).isEmpty()) return frame;
    frame = window = parent.captured(1);
  }
  return {};
}

// The windows on the root window, top first as the X server stacks them.
QStringList topLevelsTopFirst() {
  QStringList windows;
  const QRegularExpression child("^\\s+(0x[0-9a-f]+) ");
  for (const QString& line : run("xwininfo", {"-root", "-children"}).split('\n'))
    if (const QRegularExpressionMatch m = child.match(line); m.hasMatch()) windows << m.captured(1);
  return windows;
}

QWidget* widget(FrmHalmoret& window) { return forms::widgetOf(window.form()); }

// The screen's pixels over a frame of the keyboard, clear of its button.
QColor onScreenOverFrame(FrmHalmoret& window, const char* frame) {
  QWidget* f = forms::widgetOf(window.form(), frame);
  const QPoint p = f->mapToGlobal(QPoint(3, 3));
  const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0, p.x(), p.y(), 1, 1).toImage();
  return shot.pixelColor(0, 0);
}

// A manager that takes a request does so within a moment; one that refuses
// it does nothing, so this waits the moment out unless the window changes.
bool changedWithin(const std::function<bool()>& changed) {
  for (int i = 0; i < 20; ++i) {
    if (changed()) return true;
    QTest::qWait(50);
  }
  return changed();
}

// In both styles, the designed one and the tool window of "Resize".
void WindowManager::inEachStyle(const std::function<void(const QSize&)>& check) {
  const QSize size = widget(window)->size();
  for (const bool tool : {false, true}) {
    SCOPED_TRACE(tool ? "after Resize" : "designed");
    const QString frame = frameOf(id());
    if (tool) window.ToggleToolWindow();
    waitUntilManaged(tool ? "_NET_WM_WINDOW_TYPE_UTILITY" : "_NET_WM_WINDOW_TYPE_TOOLBAR", tool ? frame : QString());
    std::cout << (tool ? "after Resize: " : "designed: ") << xprop(id(), "_NET_WM_ALLOWED_ACTIONS").toStdString()
              << "\n";
    check(size);
  }
}

bool WindowManager::shownAt(const QSize& size) {
  const Shown shown = onTheScreen(id());
  return shown.viewable && shown.size == size && xprop(id(), "WM_STATE").contains("Normal");
}

xcb_window_t inputFocus() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  const xcb_window_t focus = reply ? reply->focus : xcb_window_t{XCB_NONE};
  std::free(reply);
  xcb_disconnect(c);
  return focus;
}

// Qt takes the window for the active one until 400 ms after the window

bool activeIs(const QString& id) { return rootProperty("_NET_ACTIVE_WINDOW").endsWith(id); }

Cover::Cover() {
  process_.start(QCoreApplication::applicationFilePath(), {"--cover"});
  EXPECT_TRUE(process_.waitForReadyRead(10000)) << "the covering window did not start";
  id_ = process_.readLine().trimmed();
}

Cover::~Cover() {
  process_.kill();
  process_.waitForFinished(5000);
}

QStringList Cover::lines() {
  while (process_.canReadLine()) lines_ << QString::fromUtf8(process_.readLine()).chopped(1);
  return lines_;
}

namespace {

class CoverWindow final : public QWidget {
 protected:
  void keyPressEvent(QKeyEvent* event) override { say("typed " + event->text()); }
  bool event(QEvent* event) override {
    if (event->type() == QEvent::WindowActivate) say("activated");
    if (event->type() == QEvent::WindowDeactivate) say("deactivated");
    return QWidget::event(event);
  }

 private:
  static void say(const QString& line) { std::cout << line.toStdString() << std::endl; }
};

int showCover() {
  CoverWindow cover;
  cover.setWindowTitle("cover");
  cover.setGeometry(0, 0, 900, 700);
  cover.show();
  cover.raise();
  cover.activateWindow();
  std::cout << "0x" << std::hex << cover.winId() << std::dec << std::endl;
  return QApplication::exec();
}

}  // namespace
}  // namespace halmoret::window

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc > 1 && QString(argv[1]) == "--cover") return halmoret::window::showCover();
  ::testing::InitGoogleTest(&argc, argv);
  if (QGuiApplication::platformName() != "xcb") {
    std::cout << "SKIPPED: needs an X server; run me through run_under_xvfb.sh\n";
    return 77;
  }
  return RUN_ALL_TESTS();
}
