// The keyboard window on a real X server (run through run_under_xvfb.sh).
//
// WindowManager (under openbox, icewm or fluxbox, through
// with_window_manager.sh): what the window manager reads from the keyboard
// window, before and after the "Resize" style and after hiding; what it
// offers for the window; requests to minimize it or fill the screen with it,
// sent as xdotool and wmctrl send them, leave it shown at its size and
// place, or the next scan step and "Visible" bring it back; a window of
// another program raised over it does not cover it, and a scan step takes
// the focus back.
// Under openbox it also leaves the README's picture of the keyboard in the
// build tree (keyboard.png).
//
// HighDpi (with QT_FONT_DPI=192): the window is exactly twice its pixel
// size at 96 DPI, and no caption is cut.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <thread>

#include "core/keyboard.h"
#include "forms/qt_access_p.h"
#include "window/frm_halmoret.h"

namespace halmoret::window {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kPicture = "keyboard.png";
constexpr core::Colour kPale = 0x00F0F0F0;
constexpr core::Colour kStrong = 0x000000C0;
const QColor kDesignFrame(0xFF, 0xC0, 0xC0);

// Output of an X client; nullopt, with its error output in `error`, when it fails.
std::optional<QString> tryRun(const QString& program, const QStringList& arguments, std::string* error = nullptr) {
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
constexpr int OwnAccord = 30;
constexpr int Answer = 3;
bool eventually(const std::function<bool()>& done, int seconds = OwnAccord) {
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

// Whether the X server shows the window (mapped, its manager's frame too),
// at what size and where on the screen.
struct Shown {
  bool viewable = false;
  QSize size;
  QPoint at;
};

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

// What the window manager holds, the same in every state but the type.
void expectOnScreenKeyboard(WId id, const char* type, const char* when) {
  SCOPED_TRACE(when);
  for (const char* property : {"WM_CLASS", "WM_WINDOW_ROLE", "_NET_WM_WINDOW_TYPE", "_NET_WM_STATE",
                               "_NET_WM_ALLOWED_ACTIONS", "_MOTIF_WM_HINTS", "WM_NORMAL_HINTS"})
    std::cout << "  " << xprop(id, property).toStdString() << "\n";
  EXPECT_EQ(xprop(id, "WM_CLASS"), "WM_CLASS(STRING) = \"halmoret-keyboard\", \"Halmoret\"");
  EXPECT_EQ(xprop(id, "WM_WINDOW_ROLE"), "WM_WINDOW_ROLE(STRING) = \"halmoret-keyboard\"");
  EXPECT_THAT(xprop(id, "_NET_WM_WINDOW_TYPE").toStdString(), HasSubstr(type));
  const std::string state = xprop(id, "_NET_WM_STATE").toStdString();
  for (const char* s : {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"})
    EXPECT_THAT(state, HasSubstr(s));
  const std::string actions = xprop(id, "_NET_WM_ALLOWED_ACTIONS").toStdString();
  for (const char* action : {"_NET_WM_ACTION_MINIMIZE", "_NET_WM_ACTION_MAXIMIZE"})
    EXPECT_THAT(actions, Not(HasSubstr(action))) << "the window manager offers it";
  // Icewm offers fullscreen to every window, whatever its type and hints;
  // the keyboard refuses the state (RequestsToMinimizeOrFillTheScreen...).
  if (!underManager("icewm")) {
    EXPECT_THAT(actions, Not(HasSubstr("_NET_WM_ACTION_FULLSCREEN"))) << "the window manager offers it";
  }
}

TEST_F(WindowManager, KeyboardWindowStaysAnOnScreenKeyboardInEveryStyle) {
  std::cout << "designed:\n";
  expectOnScreenKeyboard(id(), "_NET_WM_WINDOW_TYPE_TOOLBAR", "designed");

  const struct {
    const char* when;
    std::function<void()> change;
    const char* type;
  } rows[] = {
      {"Resize once: the tool window", [&] { window.ToggleToolWindow(); }, "_NET_WM_WINDOW_TYPE_UTILITY"},
      {"Resize twice: back", [&] { window.ToggleToolWindow(); }, "_NET_WM_WINDOW_TYPE_TOOLBAR"},
      {"hidden and shown again", [&] {
         window.setVisible(false);
         QTest::qWait(200);
         window.setVisible(true);
       }, "_NET_WM_WINDOW_TYPE_TOOLBAR"},
  };
  for (const auto& row : rows) {
    const QString frame = frameOf(id());
    row.change();
    ASSERT_NO_FATAL_FAILURE(waitUntilManaged(row.type, frame)) << row.when;
    std::cout << row.when << ":\n";
    expectOnScreenKeyboard(id(), row.type, row.when);
  }
}

// What another client asks of the window manager for a window: sent to the
// root window, as ICCCM and EWMH have them and xdotool and wmctrl send them.
class WindowManagerRequests {
 public:
  WindowManagerRequests() : c_(xcb_connect(nullptr, nullptr)) {}
  ~WindowManagerRequests() { xcb_disconnect(c_); }
  // xdotool windowminimize: WM_CHANGE_STATE to IconicState.
  void minimize(WId window) { send(window, "WM_CHANGE_STATE", {3}); }
  // wmctrl -b add,fullscreen and -b add,maximized_vert,maximized_horz.
  void fullscreen(WId window) { send(window, "_NET_WM_STATE", {1, atom("_NET_WM_STATE_FULLSCREEN")}); }
  void maximize(WId window) {
    send(window, "_NET_WM_STATE", {1, atom("_NET_WM_STATE_MAXIMIZED_VERT"), atom("_NET_WM_STATE_MAXIMIZED_HORZ")});
  }

 private:
  xcb_atom_t atom(const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        c_, xcb_intern_atom(c_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return a;
  }
  void send(WId window, const char* type, std::initializer_list<std::uint32_t> data) {
    xcb_client_message_event_t event{};
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = static_cast<xcb_window_t>(window);
    event.type = atom(type);
    std::copy(data.begin(), data.end(), event.data.data32);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root;
    xcb_send_event(c_, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&event));
    std::free(xcb_get_input_focus_reply(c_, xcb_get_input_focus(c_), nullptr));
  }
  xcb_connection_t* c_;
};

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

TEST_F(WindowManager, RequestsToFillTheScreenLeaveTheKeyboardAtItsSizeAndPlace) {
  inEachStyle([&](const QSize& size) {
    WindowManagerRequests requests;
    const struct {
      const char* request;
      std::function<void(WId)> send;
    } fills[] = {{"fullscreen", [&](WId w) { requests.fullscreen(w); }},
                 {"maximize", [&](WId w) { requests.maximize(w); }}};
    for (const auto& fill : fills) {
      SCOPED_TRACE(fill.request);
      const QPoint at = onTheScreen(id()).at;
      fill.send(id());
      changedWithin([&] { return !shownAt(size); });
      EXPECT_TRUE(eventually([&] { return shownAt(size) && onTheScreen(id()).at == at; }, 5))
          << "on the screen " << onTheScreen(id()).size.width() << "x" << onTheScreen(id()).size.height() << " at "
          << onTheScreen(id()).at.x() << "," << onTheScreen(id()).at.y() << ", was " << size.width() << "x"
          << size.height() << " at " << at.x() << "," << at.y() << "; " << xprop(id(), "_NET_WM_STATE").toStdString();
      EXPECT_THAT(xprop(id(), "_NET_WM_STATE").toStdString(),
                  AllOf(Not(HasSubstr("FULLSCREEN")), Not(HasSubstr("MAXIMIZED"))));
    }
  });
}

// Minimized anyway, the keyboard says it is not visible until the next scan
// step (its focus request) or "Visible" brings it back.
TEST_F(WindowManager, AMinimizedKeyboardComesBackAtTheNextStepOrVisible) {
  inEachStyle([&](const QSize& size) {
    WindowManagerRequests requests;
    const struct {
      const char* bringsBack;
      std::function<void()> call;
    } returns[] = {{"a scan step", [&] { window.setFocus(); }},
                   {"Visible", [&] {
                      window.setVisible(true);
                      window.setFocus();
                    }}};
    for (const auto& back : returns) {
      SCOPED_TRACE(back.bringsBack);
      settled();
      requests.minimize(id());
      const bool iconified = changedWithin([&] { return xprop(id(), "WM_STATE").contains("Iconic"); });
      std::cout << "  minimize request: " << (iconified ? "iconified" : "refused") << "\n";
      if (iconified) {
        EXPECT_TRUE(eventually([&] { return !window.visible(); }, Answer))
            << "iconified, and the keyboard says visible: " << xprop(id(), "WM_STATE").toStdString()
            << (onTheScreen(id()).viewable ? ", viewable" : ", not viewable");
      }
      back.call();
      EXPECT_TRUE(eventually([&] { return shownAt(size); }, 5)) << xprop(id(), "WM_STATE").toStdString();
      EXPECT_TRUE(eventually([&] { return window.visible(); }, 5)) << "shown again, and the keyboard says hidden";
      EXPECT_TRUE(eventually([&] { return rootProperty("_NET_ACTIVE_WINDOW").endsWith(hex(id())); }, 5))
          << "not active: " << rootProperty("_NET_ACTIVE_WINDOW").toStdString();
    }
  });
}

// Another program's window, raised over the keyboard and active; it prints
// its window id, then waits to be killed.
class Cover {
 public:
  explicit Cover(const QString& self) {
    process_.start(self, {"--cover"});
    EXPECT_TRUE(process_.waitForReadyRead(10000)) << "the covering window did not start";
    id_ = process_.readLine().trimmed();
  }
  ~Cover() {
    process_.kill();
    process_.waitForFinished(5000);
  }
  const QString& id() const { return id_; }

 private:
  QProcess process_;
  QString id_;
};

TEST_F(WindowManager, AWindowRaisedOverTheKeyboardDoesNotCoverItAndAScanStepTakesTheFocusBack) {
  for (const bool tool : {false, true}) {
    SCOPED_TRACE(tool ? "tool window" : "designed");
    const QString frame = frameOf(id());
    if (tool) window.ToggleToolWindow();
    ASSERT_NO_FATAL_FAILURE(waitUntilManaged(tool ? "_NET_WM_WINDOW_TYPE_UTILITY" : "_NET_WM_WINDOW_TYPE_TOOLBAR",
                                             tool ? frame : QString()));
    const Cover cover(QCoreApplication::applicationFilePath());
    ASSERT_TRUE(eventually([&] { return rootProperty("_NET_ACTIVE_WINDOW").endsWith(cover.id()); }))
        << "the covering window did not become active: " << rootProperty("_NET_ACTIVE_WINDOW").toStdString();
    // The keyboard's frame stays above the frame of the window raised last,
    // as the X server stacks them: fluxbox's _NET_CLIENT_LIST_STACKING lists
    // the keyboard below the other window while it stacks it above.
    const auto stacking = [&] {
      return "keyboard framed in " + frameOf(id()).toStdString() + ", the other window in " +
             frameOf(cover.id().toULong(nullptr, 0)).toStdString() + "; stacked top first:\n" +
             run("xwininfo", {"-root", "-children"}).toStdString();
    };
    EXPECT_TRUE(eventually([&] {
      const QString keyboard = frameOf(id()), other = frameOf(cover.id().toULong(nullptr, 0));
      const QStringList top = topLevelsTopFirst();
      return !keyboard.isEmpty() && !other.isEmpty() && top.indexOf(keyboard) >= 0 &&
             top.indexOf(keyboard) < top.indexOf(other);
    })) << stacking() << "\n"
        << xprop(id(), "_NET_WM_STATE").toStdString();
    EXPECT_TRUE(eventually([&] { return onScreenOverFrame(window, "frmAction1") == kDesignFrame; }))
        << "the keyboard is covered: the screen shows " << onScreenOverFrame(window, "frmAction1").name().toStdString();

    window.setFocus();  // what a scan step does first
    EXPECT_TRUE(eventually([&] { return rootProperty("_NET_ACTIVE_WINDOW").endsWith(hex(id())); }))
        << rootProperty("_NET_ACTIVE_WINDOW").toStdString();
  }
}

// The X input focus, asked on a connection of the test's own: the
// keyboard's event loop does not run meanwhile.
xcb_window_t inputFocus() {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
  const xcb_window_t focus = reply ? reply->focus : xcb_window_t{XCB_NONE};
  std::free(reply);
  xcb_disconnect(c);
  return focus;
}

// Qt takes the window for the active one until 400 ms after the window
// system took the focus away: a scan step in that time must still ask the
// window system and take the focus back.
TEST_F(WindowManager, AScanStepJustAfterAnotherWindowTookTheFocusTakesItBack) {
  ASSERT_NO_FATAL_FAILURE(waitUntilManaged("_NET_WM_WINDOW_TYPE_TOOLBAR"));
  window.setFocus();  // active, as while the host scans
  ASSERT_TRUE(eventually([&] { return rootProperty("_NET_ACTIVE_WINDOW").endsWith(hex(id())); }, Answer))
      << rootProperty("_NET_ACTIVE_WINDOW").toStdString();
  window.setFocus();  // a step while it holds the focus
  QTest::qWait(50);
  const Cover cover(QCoreApplication::applicationFilePath());
  // The manager names the cover active before the X server has moved the
  // focus: a step in between rightly finds the focus still the keyboard's.
  ASSERT_TRUE(eventually([&] {
    return inputFocus() != id() && rootProperty("_NET_ACTIVE_WINDOW").endsWith(cover.id());
  })) << "the covering window did not become active: " << rootProperty("_NET_ACTIVE_WINDOW").toStdString();
  window.setFocus();  // the next step
  EXPECT_TRUE(eventually([&] { return rootProperty("_NET_ACTIVE_WINDOW").endsWith(hex(id())); }, Answer))
      << "the covering window kept the focus: " << rootProperty("_NET_ACTIVE_WINDOW").toStdString();
}

// Qt knows nothing of a focus lost until its event loop has read the window
// system's notice: a scan step that comes first must take the focus back all
// the same.
TEST_F(WindowManager, AScanStepBeforeTheEventLoopHeardOfTheFocusLossTakesItBack) {
  ASSERT_NO_FATAL_FAILURE(waitUntilManaged("_NET_WM_WINDOW_TYPE_TOOLBAR"));
  window.setFocus();
  ASSERT_TRUE(eventually([&] { return rootProperty("_NET_ACTIVE_WINDOW").endsWith(hex(id())); }, Answer))
      << rootProperty("_NET_ACTIVE_WINDOW").toStdString();
  window.setFocus();  // a step while it holds the focus
  const Cover cover(QCoreApplication::applicationFilePath());
  bool taken = false;
  for (int i = 0; i < OwnAccord * 20 && !taken; ++i) {
    taken = inputFocus() != id() && rootProperty("_NET_ACTIVE_WINDOW").endsWith(cover.id());
    if (!taken) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_TRUE(taken) << "the covering window did not take the focus: "
                     << rootProperty("_NET_ACTIVE_WINDOW").toStdString();
  // A step comes milliseconds after the focus left, not microseconds: by
  // then the server has written its notice to the keyboard's connection too.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  window.setFocus();  // the next step, the event loop not run since
  EXPECT_TRUE(eventually([&] { return rootProperty("_NET_ACTIVE_WINDOW").endsWith(hex(id())); }, Answer))
      << "the covering window kept the focus: " << rootProperty("_NET_ACTIVE_WINDOW").toStdString();
}

// The README's picture: directed scanning, so all five keys show, the
// highlight on key One, as the window manager frames it.
TEST_F(WindowManager, PictureOfTheKeyboard) {
  if (!underManager("openbox")) GTEST_SKIP() << "the README's picture is taken under openbox";
  core::Keyboard keyboard("{picture}");
  keyboard.SetColor(window, kPale, kStrong, 1);
  keyboard.MoveHighlight(window);
  eventually([&] {
    return onScreenOverFrame(window, "frmAction1") == QColor(0xC0, 0, 0) &&
           onScreenOverFrame(window, "frmNext") == QColor(0xF0, 0xF0, 0xF0);
  });  // painted on the screen
  const QRect framed = widget(window)->frameGeometry();
  const QPixmap picture = QGuiApplication::primaryScreen()->grabWindow(0, framed.x(), framed.y(), framed.width(),
                                                                       framed.height());
  ASSERT_TRUE(picture.save(kPicture, "PNG"));
  std::cout << "picture of the keyboard saved as " << kPicture << " in the test's build directory\n";
  EXPECT_EQ(onScreenOverFrame(window, "frmAction1"), QColor(0xC0, 0, 0));
  EXPECT_EQ(onScreenOverFrame(window, "frmNext"), QColor(0xF0, 0xF0, 0xF0));
}

// At 96 DPI a twip is 1/15 pixel.
QSize at96(int widthTwips, int heightTwips) {
  return {forms::twipsToPixels(widthTwips, 96), forms::twipsToPixels(heightTwips, 96)};
}


TEST(HighDpi, WindowIsTwiceItsSizeAt96DpiAndNoCaptionIsCut) {
  const QScreen* screen = QGuiApplication::primaryScreen();
  const double dpi = screen->logicalDotsPerInch() * screen->devicePixelRatio();
  if (dpi != 192) GTEST_SKIP() << "the screen is at " << dpi << " DPI: run me with QT_FONT_DPI=192";
  FrmHalmoret window;
  window.Init(automation::False);
  window.setTop(100);
  window.setLeft(100);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(widget(window)));
  const auto captionsWhole = [&] {
    for (const char* name : {"cmdAction1", "cmdAction2", "cmdAction3", "cmdAction4", "cmdNext"}) {
      const auto* button = static_cast<const QPushButton*>(forms::widgetOf(window.form(), name));
      if (button->isVisible()) {
        EXPECT_TRUE(forms::captionFits(*button)) << name;
      }
    }
  };

  EXPECT_EQ(onTheScreen(widget(window)->winId()).size, 2 * at96(3240, 1905)) << "as designed";
  captionsWhole();

  // Fitted to all five keys, the window is larger; still exactly twice.
  core::Keyboard keyboard("{hidpi}");
  keyboard.SetColor(window, kPale, kStrong, 1);
  const QSize fitted = at96(window.width() - forms::NonClientWidth, window.height() - forms::NonClientHeight);
  eventually([&] { return onTheScreen(widget(window)->winId()).size == 2 * fitted; });  // the server resized it
  EXPECT_EQ(onTheScreen(widget(window)->winId()).size, 2 * fitted) << "fitted";
  captionsWhole();
  window.unload();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

}  // namespace
}  // namespace halmoret::window

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc > 1 && QString(argv[1]) == "--cover") {
    QWidget cover;
    cover.setWindowTitle("cover");
    cover.setGeometry(0, 0, 900, 700);
    cover.show();
    cover.raise();
    cover.activateWindow();
    std::cout << "0x" << std::hex << cover.winId() << std::endl;
    return app.exec();
  }
  ::testing::InitGoogleTest(&argc, argv);
  if (QGuiApplication::platformName() != "xcb") {
    std::cout << "SKIPPED: needs an X server; run me through run_under_xvfb.sh\n";
    return 77;
  }
  return RUN_ALL_TESTS();
}
