// The keyboard window on a real X server (run through run_under_xvfb.sh).
//
// WindowManager (under openbox, icewm or fluxbox, through
// with_window_manager.sh): what the window manager reads from the keyboard
// window, before and after the "Resize" style and after hiding; what it
// offers for the window; requests to minimize it or fill the screen with it,
// sent as xdotool and wmctrl send them, leave it shown at its size and
// place, or the next scan step and "Visible" bring it back; a window of
// another program raised over it does not cover it. Who has the focus is
// x11_focus_test.cpp's.
// Under openbox it also leaves the README's picture of the keyboard in the
// build tree (keyboard.png).
//
// HighDpi (with QT_FONT_DPI=192): the window is exactly twice its pixel
// size at 96 DPI, and no caption is cut.

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>

#include "core/keyboard.h"
#include "forms/qt_access_p.h"
#include "window/frm_halmoret.h"
#include "x11_desktop.h"

namespace halmoret::window {
namespace {

using ::testing::AllOf;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr const char* kPicture = "keyboard.png";
constexpr core::Colour kPale = 0x00F0F0F0;
constexpr core::Colour kStrong = 0x000000C0;
const QColor kDesignFrame(0xFF, 0xC0, 0xC0);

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
TEST_F(WindowManager, AWindowRaisedOverTheKeyboardDoesNotCoverIt) {
  for (const bool tool : {false, true}) {
    SCOPED_TRACE(tool ? "tool window" : "designed");
    const QString frame = frameOf(id());
    if (tool) window.ToggleToolWindow();
    ASSERT_NO_FATAL_FAILURE(waitUntilManaged(tool ? "_NET_WM_WINDOW_TYPE_UTILITY" : "_NET_WM_WINDOW_TYPE_TOOLBAR",
                                             tool ? frame : QString()));
    Cover cover;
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

  }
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
