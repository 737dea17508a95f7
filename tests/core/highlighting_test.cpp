/*
 * Checks which frames are painted in the highlight colour and which control gets the focus when
 * the hub's scan steps, the cursor or a jump to the Next key move the highlight. A step addressed
 * to another keyboard only clears this one's frames. For its own identity, scanStep focuses the
 * window, clears the frames, paints the chosen ones and then focuses the button. That order
 * decides what remains when a hidden window or button refuses the focus, and many tests here pin
 * down just that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <halmoret/automation/error.h>
#include "core/keyboard.h"
#include "fake_window.h"
#include "support/automation_error.h"

namespace halmoret::core {
namespace {

using automation::Bool16;
using automation::Error;
using testing::FakeWindow;
using testing::WindowName;

constexpr Colour Bg = 0x00102030;
constexpr Colour Fg = 0x0000FFFF;
const std::string Own = "{0F1E2D3C-AAAA-4BBB-8CCC-000000000001}";
const std::string Other = "{0F1E2D3C-AAAA-4BBB-8CCC-000000000002}";

const std::vector<std::string> AllFrames = {"frmAction1", "frmAction2", "frmAction3", "frmAction4",
                                            "frmNext"};

// Frames of the designed window other than `highlighted`, in declaration order.
std::vector<std::string> except(const std::vector<std::string>& highlighted) {
  std::vector<std::string> rest;
  for (const auto& name : AllFrames) {
    if (std::find(highlighted.begin(), highlighted.end(), name) == highlighted.end()) rest.push_back(name);
  }
  return rest;
}

// Both lists are compared, so a frame left in some third colour fails the second check. The
// expected names must be in declaration order.
void expectHighlight(const FakeWindow& window, const std::vector<std::string>& highlighted) {
  EXPECT_EQ(window.framesColoured(Fg), highlighted);
  EXPECT_EQ(window.framesColoured(Bg), except(highlighted));
}

// A designed window after the host's colours and mode are set, with every
// frame painted as a stale highlight and no focus yet.
class Highlighting : public ::testing::Test {
 protected:
  // Painting everything as highlighted first makes a step that forgets to clear visible. With the
  // focus name emptied, any name found later comes from the step under test.
  void prepare(std::int16_t directed) {
    keyboard.SetColor(*window, Bg, Fg, directed);
    keyboard.PaintAllFrames(*window, automation::True);
    window->focused.clear();
  }

  std::unique_ptr<FakeWindow> window = FakeWindow::designed();
  Keyboard keyboard{Own};
};

struct ScanCase {
  const char* name;
  std::int16_t directed;  // host's mode; 0 hides the Next key
  std::int16_t ID;
  // Points at Own or Other, which outlive the stored cases. It is dereferenced unchecked, so a
  // case must set it.
  const std::string* CLSID;
  std::int16_t nType;
  std::vector<std::string> highlighted;
  std::string focused;
  bool fails;  // the focus request is refused
};

class ScanStep : public Highlighting, public ::testing::WithParamInterface<ScanCase> {};

// The same expectations follow both branches: a refused button focus comes after the painting and
// after the window took the focus, so those effects stay. A scan step does not move the cursor in
// any case.
TEST_P(ScanStep, PaintsAndFocuses) {
  const ScanCase& c = GetParam();
  prepare(c.directed);
  if (c.fails) {
    EXPECT_AUTOMATION_ERROR_NUMBER(keyboard.scanStep(*window, c.ID, *c.CLSID, c.nType),
                                   automation::errc::InvalidCall);
  } else {
    keyboard.scanStep(*window, c.ID, *c.CLSID, c.nType);
  }
  expectHighlight(*window, c.highlighted);
  EXPECT_EQ(window->focused, c.focused);
  EXPECT_EQ(keyboard.cursor().CurColumn, 1);
  EXPECT_EQ(keyboard.cursor().CurRow, 1);
}

const std::vector<std::string> None;

// For type 0 the ID is a one-based key number, so 3 means frmAction3, and 5 and 6 both mean
// frmNext; other IDs clear the frames and leave the focus on the window. Type 1 highlights
// everything for ID 1 only, type 2 for whatever ID, and other types nothing. With mode 0 the
// hidden cmdNext refuses, though frmNext is already painted.
INSTANTIATE_TEST_SUITE_P(
    Highlighting, ScanStep,
    ::testing::Values(
        ScanCase{"ItemOne", 1, 1, &Own, 0, {"frmAction1"}, "cmdAction1", false},
        ScanCase{"ItemTwo", 1, 2, &Own, 0, {"frmAction2"}, "cmdAction2", false},
        ScanCase{"ItemThree", 1, 3, &Own, 0, {"frmAction3"}, "cmdAction3", false},
        ScanCase{"ItemFour", 0, 4, &Own, 0, {"frmAction4"}, "cmdAction4", false},
        ScanCase{"ItemFive", 1, 5, &Own, 0, {"frmNext"}, "cmdNext", false},
        ScanCase{"ItemSix", 1, 6, &Own, 0, {"frmNext"}, "cmdNext", false},
        ScanCase{"ItemZero", 1, 0, &Own, 0, None, WindowName, false},
        ScanCase{"ItemSeven", 1, 7, &Own, 0, None, WindowName, false},
        ScanCase{"ItemFiveNextHidden", 0, 5, &Own, 0, {"frmNext"}, WindowName, true},
        ScanCase{"ItemSixNextHidden", 0, 6, &Own, 0, {"frmNext"}, WindowName, true},
        ScanCase{"GroupOne", 1, 1, &Own, 1, AllFrames, WindowName, false},
        ScanCase{"GroupOneNextHidden", 0, 1, &Own, 1, AllFrames, WindowName, false},
        ScanCase{"GroupZero", 1, 0, &Own, 1, None, WindowName, false},
        ScanCase{"GroupTwo", 1, 2, &Own, 1, None, WindowName, false},
        ScanCase{"AllKeys", 1, 0, &Own, 2, AllFrames, WindowName, false},
        ScanCase{"AllKeysAnyID", 0, 99, &Own, 2, AllFrames, WindowName, false},
        ScanCase{"TypeThree", 1, 1, &Own, 3, None, WindowName, false},
        ScanCase{"TypeMinusOne", 1, 1, &Own, -1, None, WindowName, false},
        ScanCase{"OtherKeyboardItem", 1, 3, &Other, 0, None, "", false},
        ScanCase{"OtherKeyboardAllKeys", 1, 0, &Other, 2, None, "", false}),
    [](const auto& info) { return std::string(info.param.name); });

// A match would paint frmAction1 and focus cmdAction1. Differences in case or a trailing space
// already make it another keyboard, which clears the frames and asks for no focus.
TEST_F(Highlighting, IdentityIsComparedExactly) {
  prepare(1);
  std::string lower = Own;
  std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
  for (const std::string& clsid : {lower, Own + " ", std::string()}) {
    keyboard.scanStep(*window, 1, clsid, 0);
    expectHighlight(*window, None);
    EXPECT_EQ(window->focused, "") << clsid;
  }
}

// The window's own focus request comes first and throws, so the old highlight is still there,
// unlike a refusal by a button.
TEST_F(Highlighting, ScanStepOnHiddenWindowChangesNothing) {
  prepare(1);
  window->visible = false;
  EXPECT_THROW(keyboard.scanStep(*window, 3, Own, 0), Error);
  expectHighlight(*window, AllFrames);
  EXPECT_EQ(window->focused, "");
}

// No focus is requested for another keyboard, so a hidden window is no obstacle to clearing.
TEST_F(Highlighting, ScanStepForOtherKeyboardClearsEvenWhenHidden) {
  prepare(1);
  window->visible = false;
  keyboard.scanStep(*window, 3, Other, 0);
  expectHighlight(*window, None);
}

// Each move replaces the highlight. The cursor goes right to (2, 1), then 73 wraps it up to (2,
// 3), the right-hand Next cell.
TEST_F(Highlighting, MoveHighlightFollowsTheCursor) {
  prepare(1);
  keyboard.navigateCursor(75);
  keyboard.MoveHighlight(*window);
  expectHighlight(*window, {"frmAction2"});
  EXPECT_EQ(window->focused, "cmdAction2");

  keyboard.navigateCursor(73);
  keyboard.MoveHighlight(*window);
  expectHighlight(*window, {"frmNext"});
  EXPECT_EQ(window->focused, "cmdNext");
}

// The focus name stays empty, not WindowName: unlike scanStep, MoveHighlight does not focus the
// window before the button.
TEST_F(Highlighting, MoveHighlightToHiddenNextKeyPaintsThenFails) {
  prepare(0);
  keyboard.navigateCursor(73);
  EXPECT_THROW(keyboard.MoveHighlight(*window), Error);
  expectHighlight(*window, {"frmNext"});
  EXPECT_EQ(window->focused, "");
}

TEST(HighlightingBeforeColours, PaintsEveryFrameBlack) {
  auto window = FakeWindow::designed();
  Keyboard keyboard(Own);
  keyboard.MoveHighlight(*window);
  EXPECT_EQ(window->framesColoured(0), AllFrames);
  EXPECT_EQ(window->focused, "cmdAction1");
}

// A jump does not clear first, so the item scanned before stays highlighted beside the Next key.
// It moves the cursor too, which scanStep leaves alone.
TEST_F(Highlighting, JumpToNextKeyAddsToTheHighlight) {
  prepare(1);
  keyboard.scanStep(*window, 1, Own, 0);
  keyboard.jumpToNextKey(*window, Own);
  expectHighlight(*window, {"frmAction1", "frmNext"});
  EXPECT_EQ(window->focused, "cmdNext");
  EXPECT_EQ(keyboard.cursor().CurColumn, 1);
  EXPECT_EQ(keyboard.cursor().CurRow, 3);
  EXPECT_EQ(keyboard.keyAtCursor(), 4u);
}

// The focus request comes last, so the paint and the cursor's move from (2, 1) to (1, 3) remain
// after the error. The focus stays with the button of the earlier step.
TEST_F(Highlighting, JumpToHiddenNextKeyPaintsAndMovesThenFails) {
  prepare(0);
  keyboard.scanStep(*window, 2, Own, 0);
  keyboard.navigateCursor(75);
  EXPECT_THROW(keyboard.jumpToNextKey(*window, Own), Error);
  expectHighlight(*window, {"frmAction2", "frmNext"});
  EXPECT_EQ(window->focused, "cmdAction2");
  EXPECT_EQ(keyboard.cursor().CurColumn, 1);
  EXPECT_EQ(keyboard.cursor().CurRow, 3);
}

TEST_F(Highlighting, JumpForOtherKeyboardClearsAndKeepsCursor) {
  prepare(1);
  keyboard.navigateCursor(75);
  keyboard.jumpToNextKey(*window, Other);
  expectHighlight(*window, None);
  EXPECT_EQ(window->focused, "");
  EXPECT_EQ(keyboard.cursor().CurColumn, 2);
  EXPECT_EQ(keyboard.cursor().CurRow, 1);
}

// Visibility plays no part in painting: frmNext is hidden in mode 0 and still returns to the
// background colour with the rest.
TEST_F(Highlighting, PaintAllFramesTakesAnyNonzeroFlagAndHiddenFrames) {
  prepare(0);
  ASSERT_FALSE(window->frame("frmNext").visible());
  keyboard.PaintAllFrames(*window, Bool16{1});
  EXPECT_EQ(window->framesColoured(Fg), AllFrames);
  keyboard.PaintAllFrames(*window, automation::False);
  EXPECT_EQ(window->framesColoured(Bg), AllFrames);
}

// Lookup takes the first control of the right kind whose name matches exactly.
TEST(HighlightingLookup, FirstOfKindAndExactName) {
  // The decoys share a name but not the kind, or differ only in case. A lookup that ignored either
  // would paint or focus the wrong control.
  FakeWindow window;
  auto& frameNamedLikeButton = window.addFrame("cmdAction2", {});
  window.addButton("frmAction2", {});
  auto& wrongCase = window.addFrame("FrmAction2", {});
  window.addButton("cmdAction2", {});
  auto& first = window.addFrame("frmAction2", {});
  auto& second = window.addFrame("frmAction2", {});
  // A later namesake that would refuse the focus.
  window.addButton("cmdAction2", {}).setVisible(false);

  Keyboard keyboard(Own);
  keyboard.SetColor(window, Bg, Fg, 1);
  keyboard.scanStep(window, 2, Own, 0);
  EXPECT_EQ(first.backColor(), Fg);
  EXPECT_EQ(second.backColor(), Bg);
  EXPECT_EQ(wrongCase.backColor(), Bg);
  EXPECT_EQ(frameNamedLikeButton.backColor(), Bg);
  EXPECT_EQ(window.focused, "cmdAction2");
}

// Frame and button are looked up separately, so one missing does not stop the other from being
// used.
TEST(HighlightingLookup, MissingControlsAreSkipped) {
  FakeWindow window;
  window.addFrame("frmAction1", {});
  window.addButton("cmdAction3", {});
  Keyboard keyboard(Own);
  keyboard.SetColor(window, Bg, Fg, 1);

  keyboard.scanStep(window, 3, Own, 0);  // no frmAction3
  EXPECT_EQ(window.frame("frmAction1").backColor(), Bg);
  EXPECT_EQ(window.focused, "cmdAction3");

  // With no button to take it, the focus stays on the window, where the step put it first. The
  // jump after it still moves the cursor.
  keyboard.scanStep(window, 5, Own, 0);  // neither frmNext nor cmdNext
  EXPECT_EQ(window.focused, WindowName);
  keyboard.jumpToNextKey(window, Own);
  EXPECT_EQ(keyboard.cursor().CurRow, 3);
}

}  // namespace
}  // namespace halmoret::core
