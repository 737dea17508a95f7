// The keyboard window as designed.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QScreen>

#include "core/controls.h"
#include "core/key_table.h"
#include "forms/qt_access_p.h"
#include "window_fixture.h"

namespace halmoret::window {
namespace {

using automation::ControlKind;

// What the keyboard logic tells a control to be.
ControlKind kindOf(core::Control& control) {
  // A control that is neither frame nor button counts as a timer, so a new kind of control would
  // need its own test before the last return.
  if (control.asFrame()) return ControlKind::Frame;
  if (control.asButton()) return ControlKind::CommandButton;
  return ControlKind::Timer;
}

struct Expected {
  const char* name;
  ControlKind kind;
  const char* caption;
  std::int32_t left, top, width, height;
  std::int16_t tabIndex;
};

// The order is part of the expectation, as row i is compared with controls()[i]. Button positions
// are relative to the window, not to the frame around them: cmdAction1 spans 240 to 1455 across,
// inside frmAction1's 120 to 1575.
constexpr Expected kDesign[] = {
    {"Timer1", ControlKind::Timer, "", 0, 0, 0, 0, -1},
    {"cmdNext", ControlKind::CommandButton, "Επόμενο Πληκτρολόγιο", 1005, 2040, 1215, 615, 9},
    {"Command1", ControlKind::CommandButton, "Command1", 1005, 3000, 1215, 375, 4},
    {"cmdAction4", ControlKind::CommandButton, "Τέσσερα", 1800, 1080, 1215, 615, 3},
    {"cmdAction3", ControlKind::CommandButton, "Τρία", 240, 1080, 1215, 615, 2},
    {"cmdAction2", ControlKind::CommandButton, "Δύο", 1800, 120, 1215, 615, 1},
    {"cmdAction1", ControlKind::CommandButton, "Ένα", 240, 120, 1215, 615, 0},
    {"frmAction1", ControlKind::Frame, "", 120, 0, 1455, 855, 5},
    {"frmAction2", ControlKind::Frame, "", 1680, 0, 1455, 855, 6},
    {"frmAction3", ControlKind::Frame, "", 120, 960, 1455, 855, 7},
    {"frmAction4", ControlKind::Frame, "", 1680, 960, 1455, 855, 8},
    {"frmNext", ControlKind::Frame, "", 885, 1920, 1455, 855, 10},
};

using LayoutTest = WindowTest;

TEST_F(LayoutTest, TwelveControlsInDeclarationOrder) {
  const std::vector<core::Control*> controls = window->controls();
  // Fatal on a mismatch, because the loop uses the same index for both lists and would run past
  // the end of kDesign if the window had more controls.
  ASSERT_EQ(controls.size(), std::size(kDesign));
  for (std::size_t i = 0; i < controls.size(); ++i) {
    const Expected& e = kDesign[i];
    SCOPED_TRACE(e.name);
    core::Control& c = *controls[i];
    EXPECT_EQ(c.name(), e.name);
    EXPECT_EQ(kindOf(c), e.kind);
    // The timer has no place on the window, so the zeros and the -1 in its row are fillers that
    // are not compared.
    if (e.kind == ControlKind::Timer) continue;
    EXPECT_EQ(c.left(), e.left);
    EXPECT_EQ(c.top(), e.top);
    EXPECT_EQ(c.width(), e.width);
    EXPECT_EQ(c.height(), e.height);
    EXPECT_TRUE(c.visible());
    if (e.kind == ControlKind::Frame) {
      EXPECT_EQ(dynamic_cast<const core::Frame&>(c).backColor(), 0x00C0C0FFu);
    } else {
      // Caption and tab index are read from the form's own button, looked up by name, rather than
      // through the core::Control.
      const auto& button = dynamic_cast<const forms::CommandButton&>(*window->form().find(e.name));
      EXPECT_EQ(button.caption(), e.caption);
      EXPECT_EQ(button.tabIndex(), e.tabIndex);
      // The caption is the whole text, wrapped between words by the layout
      // where it is too wide, and drawn within the button.
      const auto* widget = static_cast<QPushButton*>(forms::widgetOf(window->form(), e.name));
      EXPECT_EQ(widget->text(), QString::fromUtf8(e.caption));
      EXPECT_TRUE(forms::captionFits(*widget)) << e.name;
    }
  }
}

// Highlighting finds a key's frame and button by name and passes over a name
// the window does not have: every name of the key table must be a control of
// the window, of its kind.
TEST_F(LayoutTest, EveryKeyTableNameIsAControlOfTheWindow) {
  for (const core::KeyInfo& key : core::standardKeys()) {
    SCOPED_TRACE(key.FrameName + " " + key.ButtonName);
    EXPECT_NE(core::firstFrame(*window, key.FrameName), nullptr);
    EXPECT_NE(core::firstButton(*window, key.ButtonName), nullptr);
  }
}

// Looks at the window as the fixture made it, without open(): the timer already has its interval
// but must not be running yet.
TEST_F(LayoutTest, WindowAsDesigned) {
  EXPECT_EQ(window->form().name(), "frmHalmoret");
  EXPECT_EQ(window->form().caption(), "Halmoret");
  EXPECT_EQ(forms::widgetOf(window->form())->windowTitle(), "Halmoret");
  EXPECT_EQ(window->form().borderStyle(), forms::border::FixedDialog);
  EXPECT_EQ(window->width(), 3330);
  EXPECT_EQ(window->height(), 2235);
  const auto& timer = dynamic_cast<const forms::Timer&>(*window->form().find("Timer1"));
  EXPECT_EQ(timer.interval(), 1000);
  EXPECT_FALSE(timer.enabled());
}

// Buttons are siblings of the frames, not their children, so only the stacking order keeps a frame
// from covering its button.
TEST_F(LayoutTest, FramesAndButtonsAreChildrenOfTheWindowButtonsInFront) {
  QWidget* w = forms::widgetOf(window->form());
  for (const char* frame : {"frmAction1", "frmAction2", "frmAction3", "frmAction4", "frmNext"})
    EXPECT_EQ(forms::widgetOf(window->form(), frame)->parentWidget(), w) << frame;
  for (const char* button : {"cmdAction1", "cmdAction2", "cmdAction3", "cmdAction4", "cmdNext", "Command1"})
    EXPECT_EQ(forms::widgetOf(window->form(), button)->parentWidget(), w) << button;

  // The stacking order, bottom first: every frame below every button.
  bool buttonSeen = false;
  // Qt keeps child widgets in stacking order, the last one on top, so once a button has been seen
  // no other kind of widget may follow.
  for (const QObject* child : w->children()) {
    const bool isButton = qobject_cast<const QPushButton*>(child) != nullptr;
    // Children that are not widgets have no place in the stacking order.
    if (!child->isWidgetType()) continue;
    if (!isButton) {
      EXPECT_FALSE(buttonSeen) << qPrintable(child->objectName()) << " lies above a button";
    }
    buttonSeen = buttonSeen || isButton;
  }
  // childAt() finds nothing outside the window's area, and cmdNext, which starts at 2040, is out
  // of view at the design height. The taller window brings it in.
  window->setHeight(3195);
  for (const char* button : {"cmdAction1", "cmdAction4", "cmdNext"}) {
    QWidget* b = forms::widgetOf(window->form(), button);
    // The centre of each button also lies within its frame, so getting the button back shows that
    // it is the one on top.
    EXPECT_EQ(w->childAt(b->geometry().center()), b) << button;
  }
}

// Which keys a client area of the window's outer size shows.
class InView : public LayoutTest {
 protected:
  // A widget's geometry is in its parent's coordinates. It can be compared with the client area
  // directly only because every frame and button has the window itself as parent.
  bool whollyInView(const char* control) const {
    return clientRect().contains(forms::widgetOf(window->form(), control)->geometry());
  }
  bool partlyInView(const char* control) const {
    return clientRect().intersects(forms::widgetOf(window->form(), control)->geometry());
  }
  // Qt's rect() leaves out the title bar and borders, so it is smaller than the outer size set
  // through setWidth() and setHeight().
  QRect clientRect() const { return forms::widgetOf(window->form())->rect(); }
};

// The lower action frames end at 960 + 855 = 1815 and frmNext starts at 1920, so the client height
// must fall between the two. The outer height of 2235 achieves this only because the title bar and
// borders take their share.
TEST_F(InView, DesignSizeShowsTheFourActionKeysOnly) {
  for (const char* c : {"frmAction1", "frmAction2", "frmAction3", "frmAction4", "cmdAction1", "cmdAction4"})
    EXPECT_TRUE(whollyInView(c)) << c;
  for (const char* c : {"frmNext", "cmdNext", "Command1"}) EXPECT_FALSE(partlyInView(c)) << c;
}

// The width is 15 less than designed; the right-hand frames end at 1680 + 1455 = 3135 and must
// still fit beside the borders.
TEST_F(InView, ActivateSizeShowsTheFourActionKeysOnly) {
  window->setHeight(2235);
  window->setWidth(3315);
  for (const char* c : {"frmAction1", "frmAction2", "frmAction3", "frmAction4"}) EXPECT_TRUE(whollyInView(c)) << c;
  for (const char* c : {"frmNext", "cmdNext", "Command1"}) EXPECT_FALSE(partlyInView(c)) << c;
}

// frmNext ends at 1920 + 855 = 2775 and Command1 starts at 3000, so the client height has to land
// between them. A larger outer height could let Command1 show.
TEST_F(InView, FittedDirectedSizeShowsTheWholeNextKeyNeverCommand1) {
  window->setWidth(3335);
  window->setHeight(3195);
  for (const char* c : {"frmAction1", "frmAction4", "frmNext", "cmdNext"}) EXPECT_TRUE(whollyInView(c)) << c;
  EXPECT_FALSE(partlyInView("Command1"));
}

}  // namespace
}  // namespace halmoret::window
