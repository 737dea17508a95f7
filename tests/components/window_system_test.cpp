// The keyboards as the window system treats them: built twice, run on Qt's
// offscreen platform and on an X server of its own (run_under_xvfb.sh), where
// the window system answers later than the kit asks and a close request is
// a real WM_DELETE_WINDOW from another client.

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>

#include <halmoret/forms/application.h>
#include "forms/qt_access_p.h"
#include "keyboard_fixture.h"
#include "widget_testing.h"

namespace halmoret::components::testing {
namespace {

bool onX() { return QGuiApplication::platformName() == "xcb"; }

// What a window manager sends when the user clicks the close button.
void sendDeleteWindow(WId window) {
  xcb_connection_t* c = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(c)) {
    xcb_disconnect(c);
    FAIL() << "no connection to the X server";
  }
  const auto atom = [c](const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
    const xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return a;
  };
  xcb_client_message_event_t event{};
  event.response_type = XCB_CLIENT_MESSAGE;
  event.format = 32;
  event.window = static_cast<xcb_window_t>(window);
  event.type = atom("WM_PROTOCOLS");
  event.data.data32[0] = atom("WM_DELETE_WINDOW");
  event.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(c, 0, event.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&event));
  // A round trip: the server has passed the message on before we go.
  std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
  xcb_disconnect(c);
}

class WindowSystemTest : public KeyboardTest {
 protected:
  void TearDown() override {
    kb.reset();
    forms::runEventLoop(0);
  }
  ObjectPtr kb;
};

// A SetColor that comes while the window is hidden fits it all the same, and
// the size holds when it is shown again. The hard case: a keyboard just
// opened, resized, hidden and resized again before the window system had its
// say, whose late notices tell of the first size.
TEST_F(WindowSystemTest, SetColorFitsAHiddenWindowToo) {
  struct Case {
    const char* name;
    std::int16_t shownMode, hiddenMode;
    bool passBetween;  // an event-loop pass between the first SetColor and the hide
    forms::Twips height;
  };
  const Case cases[] = {
      {"grow, same turn", 0, 1, false, 3195},
      {"grow, a pass between", 0, 1, true, 3195},
      {"shrink, same turn", 1, 0, false, 2235},
      {"shrink, a pass between", 1, 0, true, 2235},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    kb = create("Halmoret.Scannable");
    ASSERT_TRUE(kb);
    forms::Form& form = formOf(kb);
    ASSERT_TRUE(setColor(kb, c.shownMode).ok());
    if (c.passBetween) forms::runEventLoop(0);
    ASSERT_TRUE(call(kb, "clsLindquay", "HideVK").ok());
    ASSERT_TRUE(setColor(kb, c.hiddenMode).ok());
    EXPECT_EQ(form.width(), 3335);
    EXPECT_EQ(form.height(), c.height) << "while hidden";
    forms::runEventLoop(100);
    EXPECT_EQ(form.height(), c.height) << "hidden, after the window system's notices";
    ASSERT_TRUE(configure(kb, "Visible").ok());
    forms::runEventLoop(100);
    EXPECT_EQ(form.width(), 3335);
    EXPECT_EQ(form.height(), c.height) << "shown again";
    const QWidget* window = forms::widgetOf(form);
    EXPECT_EQ(window->height(), forms::twipsToPixels(c.height - forms::NonClientHeight, window->logicalDpiY()));
    if (c.hiddenMode) {
      const QWidget* next = forms::widgetOf(form, "cmdNext");
      EXPECT_TRUE(window->rect().contains(next->geometry())) << "the Next key lies inside the window";
    }
    kb.reset();
    forms::runEventLoop(0);
  }
}

// A close request is the user hiding the keyboard: nothing is unloaded, a
// Scannable tells the hub as "Invisible" does, an Activate just hides, and
// "Visible" brings either back.
class CloseRequestTest : public WindowSystemTest {
 protected:
  void closeAndBringBack(const std::function<void(QWidget&)>& requestClose) {
    for (const char* progId : {"Halmoret.Scannable", "Halmoret.Activate"}) {
      SCOPED_TRACE(progId);
      const bool scannable = std::string(progId) == "Halmoret.Scannable";
      kb = create(progId);
      ASSERT_TRUE(kb);
      forms::Form& form = formOf(kb);
      QWidget* window = forms::widgetOf(form);
      forms::runEventLoop(100);
      host.clearCalls();
      requestClose(*window);
      // The window system's answer may take a while on a busy machine.
      ASSERT_TRUE(halmoret::testing::runEventLoopUntil([&] { return !window->isVisible(); }, std::chrono::seconds(5)))
          << "the window was still shown 5 s after the close request";
      ASSERT_FALSE(form.unloaded());
      EXPECT_FALSE(form.visible());
      // The registration tick may come in meanwhile; what matters is the one VKRemoveMe.
      const std::vector<std::string> lines = heard();
      EXPECT_EQ(std::count(lines.begin(), lines.end(), hub("VKRemoveMe")), scannable ? 1 : 0);
      if (!scannable) {
        EXPECT_TRUE(lines.empty());
      }

      host.clearCalls();
      ASSERT_TRUE(configure(kb, "Visible").ok());
      EXPECT_TRUE(form.visible());
      if (scannable) {
        EXPECT_EQ(heard().size(), 1u) << "registered again";
        EXPECT_TRUE(timer(kb, 2, 0).ok());
      }
      EXPECT_TRUE(unhandled.empty());
      kb.reset();
      forms::runEventLoop(0);
    }
  }
};

TEST_F(CloseRequestTest, ThroughTheWindowSystemHidesTheKeyboard) {
  closeAndBringBack([](QWidget& window) { window.windowHandle()->close(); });  // refused: the keyboard only hides
}

TEST_F(CloseRequestTest, WmDeleteWindowHidesTheKeyboard) {
  if (!onX()) GTEST_SKIP() << "needs an X server; components_window_system_xvfb_test runs it on one";
  closeAndBringBack([](QWidget& window) { sendDeleteWindow(window.winId()); });
}

}  // namespace
}  // namespace halmoret::components::testing
