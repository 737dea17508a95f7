// Focus failures, the tool-window toggle, and a window that its owner closed
// while someone else still holds it.

#include <gtest/gtest.h>

#include <functional>

#include <halmoret/forms/application.h>
#include "forms/qt_access_p.h"
#include "forms_testing/scripted_input.h"
#include "forms/window_style.h"
#include "support/registration_delay.h"
#include "window_fixture.h"

namespace halmoret::window {
namespace {

namespace errc = automation::errc;

TEST_F(WindowTest, FocusOnHiddenTargetsFails) {
  open(automation::True, 0);
  auto& next = dynamic_cast<core::Button&>(control("cmdNext"));
  next.setVisible(false);
  EXPECT_AUTOMATION_ERROR(next.setFocus(), errc::InvalidCall, "cannot give the focus to cmdNext: the button is hidden");
  window->setVisible(false);
  EXPECT_AUTOMATION_ERROR(window->setFocus(), errc::InvalidCall,
                          "cannot give the focus to the window frmHalmoret: it is hidden");
  EXPECT_AUTOMATION_ERROR(dynamic_cast<core::Button&>(control("cmdAction1")).setFocus(), errc::InvalidCall,
                          "cannot give the focus to cmdAction1: the window frmHalmoret is hidden");
}

TEST_F(WindowTest, FocusGoesToTheButtonOfTheLogicsChoice) {
  open(automation::True, 0);
  dynamic_cast<core::Button&>(control("cmdAction3")).setFocus();
  testing::processEvents();
  EXPECT_EQ(forms::focusOwner(window->form()), "cmdAction3");
}

TEST_F(WindowTest, TwoToolWindowTogglesRestoreTheStyle) {
  open(automation::True, 0);
  const forms::WindowHandle h = window->nativeHandle();
  const std::int32_t original = forms::GetWindowLongA(h, forms::GWL_EXSTYLE);
  window->ToggleToolWindow();
  EXPECT_EQ(forms::GetWindowLongA(h, forms::GWL_EXSTYLE), original ^ forms::WS_EX_TOOLWINDOW);
  EXPECT_TRUE(forms::isToolWindow(window->form()));
  EXPECT_TRUE(window->visible());
  EXPECT_EQ(window->left(), 1000);
  EXPECT_EQ(window->top(), 100);
  window->ToggleToolWindow();
  EXPECT_EQ(forms::GetWindowLongA(h, forms::GWL_EXSTYLE), original);
  EXPECT_FALSE(forms::isToolWindow(window->form()));
  EXPECT_TRUE(window->visible());
  EXPECT_EQ(window->width(), 3330);
  forms::click(window->form(), "cmdAction2");  // still working
  EXPECT_EQ(owner.events, std::vector<std::string>{"Pressed()"});
}

TEST_F(WindowTest, ClosedWindowFailsEveryCallThatNeedsIt) {
  open(automation::True, 0);
  const std::shared_ptr<FrmHalmoret> other = window;  // a second owner
  auto& frame = dynamic_cast<core::Frame&>(control("frmAction1"));
  auto& button = dynamic_cast<core::Button&>(control("cmdAction1"));
  core::Control& timer = control("Timer1");
  window->unload();
  window.reset();
  EXPECT_TRUE(other->closed());
  other->unload();  // closing twice is harmless

  // What reaches the window kit fails as the kit fails a call on an
  // unloaded form; the host's calls never get there, their keyboard refuses
  // them first with "the keyboard window is closed" (the components' tests).
  const std::pair<const char*, std::function<void()>> calls[] = {
      {"ToggleToolWindow", [&] { other->ToggleToolWindow(); }},
      {"left", [&] { (void)other->left(); }},
      {"setTop", [&] { other->setTop(1); }},
      {"width", [&] { (void)other->width(); }},
      {"setHeight", [&] { other->setHeight(3195); }},
      {"visible", [&] { (void)other->visible(); }},
      {"setVisible", [&] { other->setVisible(true); }},
      {"show", [&] { other->show(); }},
      {"setFocus", [&] { other->setFocus(); }},
      {"setBorderStyle", [&] { other->setBorderStyle(2); }},
      {"nativeHandle", [&] { (void)other->nativeHandle(); }},
      {"frame backColor", [&] { frame.setBackColor(0); }},
      {"frame visible", [&] { frame.setVisible(false); }},
      {"button setFocus", [&] { button.setFocus(); }},
      {"button left", [&] { (void)button.left(); }},
  };
  for (const auto& [name, call] : calls) {
    SCOPED_TRACE(name);
    EXPECT_AUTOMATION_ERROR(call(), errc::ObjectNotSet, "the form frmHalmoret is unloaded");
  }
  // A closed window registers with nobody.
  EXPECT_AUTOMATION_ERROR(other->SendInit(), errc::ObjectNotSet, "the keyboard window is closed");
  // The owner's state and the names stay readable by whoever holds them.
  const std::pair<const char*, std::function<void()>> kept[] = {
      {"Init", [&] { other->Init(automation::True); }},
      {"DirectedScanning", [&] { (void)other->DirectedScanning(); }},
      {"setDirectedScanning", [&] { other->setDirectedScanning(1); }},
      {"strClassID", [&] { (void)other->strClassID(); }},
      {"setStrClassID", [&] { other->setStrClassID("x"); }},
      {"controls", [&] { (void)other->controls(); }},
      {"frame name", [&] { (void)frame.name(); }},
      {"timer name", [&] { (void)timer.name(); }},
  };
  for (const auto& [name, call] : kept) {
    SCOPED_TRACE(name);
    EXPECT_NO_THROW(call());
  }
  EXPECT_NO_THROW(other->events().connect(nullptr));
  EXPECT_TRUE(hubCalls().empty());  // the pending registration died with the window
}

// The base comes first, so the fixture's window is made with the short delay.
class ShortDelayWindowTest : protected testing::ShortRegistrationDelay, public WindowTest {};

TEST_F(ShortDelayWindowTest, ClosedWindowHasNoPendingRegistration) {
  open(automation::True, 0);
  window->unload();
  runPastTheTick();
  EXPECT_TRUE(hubCalls().empty());
  EXPECT_TRUE(reported.entries().empty());
}

TEST_F(WindowTest, OwnerMayCloseTheWindowInsideItsHandler) {
  open(automation::True, 0);
  owner.whileHandling = [&] { window->unload(); };
  forms::click(window->form(), "cmdAction1");
  EXPECT_TRUE(window->closed());
  EXPECT_EQ(owner.events, (std::vector<std::string>{"Pressed()", R"(Test(&i2 1, &s "όλοι μόνος πάντα άγγελος"))"}));
}

TEST_F(WindowTest, OwnerMayReleaseTheLastReferenceInsideItsHandler) {
  open(automation::True, 0);
  forms::Form* form = &window->form();
  owner.whileHandling = [&] { window.reset(); };
  forms::click(*form, "cmdAction1");
  EXPECT_EQ(window, nullptr);
  EXPECT_EQ(owner.events, std::vector<std::string>{"Pressed()"});  // the window was gone before Test
}

// The title bar's close button hides the keyboard and leaves it loaded; a
// scanning keyboard leaves the hub's round, and the hub's failure to hear it
// is reported, having no caller.
TEST_F(WindowTest, ClosingFromTheTitleBarHidesTheWindow) {
  const struct {
    const char* name;
    automation::Bool16 scanning;
    bool hubFails;
    std::vector<std::string> heard;
  } cases[] = {
      {"scanning", automation::True, false, {std::string("VKRemoveMe(") + Identity + ")"}},
      {"scanning, hub failing", automation::True, true, {std::string("VKRemoveMe(") + Identity + ")"}},
      {"not scanning", automation::False, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window = std::make_shared<FrmHalmoret>();
    open(c.scanning, 0);
    hosts.clearCalls();
    const std::size_t reportedBefore = reported.entries().size();
    if (c.hubFails) hosts.fail("Wexmoor.clsWexmoor", "VKRemoveMe");
    forms::widgetOf(window->form())->close();
    testing::processEvents();
    hosts.restore();
    EXPECT_FALSE(window->closed());
    EXPECT_FALSE(window->visible());
    EXPECT_EQ(hubCalls(), c.heard);
    EXPECT_EQ(reported.entries().size() - reportedBefore, c.hubFails ? 1u : 0u);
    window->setVisible(true);
    EXPECT_TRUE(window->visible());
    window->unload();
  }
}

}  // namespace
}  // namespace halmoret::window
