/*
 * Checks how a keyboard sizes its window to its frames and how SetColor ties that to the scanning
 * mode. SetColor stores the colours and the mode, shows or hides the Next key, fits the window and
 * repaints the frames last, so a failure in the fit leaves the earlier steps done. The tests run
 * against FakeWindow, whose log shows the order of border and size changes and where an overflow
 * cut them short.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include <halmoret/automation/error.h>
#include "core/keyboard.h"
#include "fake_window.h"
#include "support/automation_error.h"

namespace halmoret::core {
namespace {

using automation::Error;
using testing::DesignBackColor;
using testing::FakeWindow;

constexpr Colour C1 = 0x00336699;
constexpr Colour C2 = 0x00FFFFFF;
constexpr std::int32_t Max = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t Min = std::numeric_limits<std::int32_t>::min();

const std::vector<std::string> AllFrames = {"frmAction1", "frmAction2", "frmAction3", "frmAction4",
                                            "frmNext"};
// Controls that must stay visible in both modes; Command1 belongs here although it has no frame of
// its own name pattern.
const std::vector<std::string> ActionButtons = {"cmdAction1", "cmdAction2", "cmdAction3",
                                                "cmdAction4", "Command1"};

// A complete fit: the border goes to 2, the size is set, width first, and the border returns to 3.
// Comparing the whole log catches a missing, extra or reordered change.
std::vector<std::string> fitLog(std::int32_t width, std::int32_t height) {
  return {"border 2", "width " + std::to_string(width), "height " + std::to_string(height),
          "border 3"};
}

struct ModeCase {
  const char* name;
  std::int16_t directed;
  bool nextShown;
  std::int32_t height;
};

class SetColorMode : public ::testing::TestWithParam<ModeCase> {};

// The width is the same in both modes, 3135 + 200 = 3335, because frmNext does not reach as far
// right as frmAction2. Only the height follows the Next key: 2775 + 420 = 3195 with it, 1815 + 420
// = 2235 without.
TEST_P(SetColorMode, ShowsNextKeyAndFitsTheWindow) {
  const ModeCase& c = GetParam();
  auto window = FakeWindow::designed();
  Keyboard keyboard("{id}");
  keyboard.SetColor(*window, C1, C2, c.directed);

  EXPECT_EQ(keyboard.BgColor(), C1);
  EXPECT_EQ(keyboard.FgColor(), C2);
  EXPECT_EQ(window->DirectedScanning(), c.directed);
  EXPECT_EQ(window->frame("frmNext").visible(), c.nextShown);
  EXPECT_EQ(window->button("cmdNext").visible(), c.nextShown);
  for (const auto& name : ActionButtons) EXPECT_TRUE(window->button(name).visible()) << name;
  EXPECT_EQ(window->width(), 3335);
  EXPECT_EQ(window->height(), c.height);
  EXPECT_EQ(window->log, fitLog(3335, c.height));
  EXPECT_EQ(window->borderStyle, 3);
  EXPECT_EQ(window->framesColoured(C1), AllFrames);
}

INSTANTIATE_TEST_SUITE_P(Fitting, SetColorMode,
                         ::testing::Values(ModeCase{"Directed", 1, true, 3195},
                                           ModeCase{"DirectedMinusOne", -1, true, 3195},
                                           ModeCase{"OtherNonzero", 2, true, 3195},
                                           ModeCase{"NotDirected", 0, false, 2235}),
                         [](const auto& info) { return std::string(info.param.name); });

// Repeats a mode as well as switching, so a fit that added its margins to the current size instead
// of measuring the frames afresh would drift. Even an unchanged size goes through the full border
// sequence.
TEST(Fitting, SwitchingModesBackAndForthRestoresEachSize) {
  auto window = FakeWindow::designed();
  Keyboard keyboard("{id}");
  struct Step {
    std::int16_t directed;
    std::int32_t height;
  };
  for (Step step : {Step{1, 3195}, Step{0, 2235}, Step{0, 2235}, Step{1, 3195}, Step{-1, 3195},
                    Step{0, 2235}}) {
    window->log.clear();
    keyboard.SetColor(*window, C1, C2, step.directed);
    EXPECT_EQ(window->log, fitLog(3335, step.height)) << step.directed;
    EXPECT_EQ(window->frame("frmNext").visible(), step.directed != 0);
    EXPECT_EQ(window->button("cmdNext").visible(), step.directed != 0);
  }
}

TEST(Fitting, SetColorClearsAHighlight) {
  auto window = FakeWindow::designed();
  Keyboard keyboard("{id}");
  keyboard.SetColor(*window, C1, C2, 1);
  keyboard.PaintAllFrames(*window, automation::True);
  keyboard.SetColor(*window, C2, C1, 1);
  EXPECT_EQ(window->framesColoured(C2), AllFrames);
}

// With the flag set every frame counts, hidden or not; with it clear only the
// four action frames do.
TEST(Fitting, FlagChoosesTheFramesMeasured) {
  auto window = FakeWindow::designed();
  // Lies beyond every designed frame and is hidden, so it changes the result only if hidden frames
  // are measured.
  window->addFrame("frmSpare", {5000, 4000, 1000, 1000}).setVisible(false);
  Keyboard keyboard("{id}");
  keyboard.SetColor(*window, C1, C2, 0);
  ASSERT_FALSE(window->frame("frmNext").visible());

  window->log.clear();
  keyboard.FitForm(*window, automation::False);
  EXPECT_EQ(window->log, fitLog(3335, 2235));
  window->log.clear();
  keyboard.FitForm(*window, automation::True);
  // The spare frame ends at 5000 + 1000 = 6000 across and 4000 + 1000 = 5000 down; the margins of
  // 200 and 420 give 6200 by 5420.
  EXPECT_EQ(window->log, fitLog(6200, 5420));
}

TEST(Fitting, ShowNextKeySetsEveryNamesake) {
  auto window = FakeWindow::designed();
  // These references outlive later additions because the window stores pointers to its controls.
  // The lookup by name would return only the first namesake, so the spares are checked through
  // them.
  auto& spareFrame = window->addFrame("frmNext", {});
  auto& spareButton = window->addButton("cmdNext", {});
  Keyboard keyboard("{id}");
  keyboard.ShowNextKey(*window, automation::False);
  EXPECT_FALSE(window->frame("frmNext").visible());
  EXPECT_FALSE(window->button("cmdNext").visible());
  EXPECT_FALSE(spareFrame.visible());
  EXPECT_FALSE(spareButton.visible());
  for (const auto& name : ActionButtons) EXPECT_TRUE(window->button(name).visible()) << name;
}

struct OverflowCase {
  const char* name;
  testing::Geometry frame;
  std::vector<std::string> log;  // window changes made before the overflow
};

class FitFormOverflow : public ::testing::TestWithParam<OverflowCase> {};

// Measuring comes before the first window change, so an overflow in a frame's own edge leaves the
// log empty. One in the added margin comes later and leaves the border at 2, since the fit stops
// there.
TEST_P(FitFormOverflow, FailsAndStops) {
  FakeWindow window;
  window.addFrame("frmAction1", {120, 0, 1455, 855});
  window.addFrame("frmAction2", GetParam().frame);
  Keyboard keyboard("{id}");
  const auto e = halmoret::testing::thrownError([&] { keyboard.FitForm(window, automation::True); });
  ASSERT_TRUE(e) << "no error";
  EXPECT_EQ(e->number(), automation::errc::Overflow);
  EXPECT_NE(e->description().find("Overflow"), std::string::npos);
  EXPECT_EQ(window.log, GetParam().log);
}

// FrameRight overflows at Max - 100 + 200. In WindowWidth the edge is Max - 100, which fits, and
// the margin of 200 does not. In WindowHeight the width succeeds, as frmAction1 ends at 120 + 1455
// = 1575 and 1575 + 200 = 1775; then the bottom edge, Max - 300, overflows with the margin of 420.
INSTANTIATE_TEST_SUITE_P(
    Fitting, FitFormOverflow,
    ::testing::Values(OverflowCase{"FrameRight", {Max - 100, 0, 200, 10}, {}},
                      OverflowCase{"FrameBottom", {0, Max - 100, 10, 200}, {}},
                      OverflowCase{"FrameBelowMinimum", {Min, 0, -1, 10}, {}},
                      // The frame fits, the border added to it does not.
                      OverflowCase{"WindowWidth", {Max - 300, 0, 200, 10}, {"border 2"}},
                      OverflowCase{"WindowHeight",
                                   {0, Max - 500, 10, 200},
                                   {"border 2", "width 1775"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Fitting, SetColorFailureKeepsTheStoredColours) {
  auto window = FakeWindow::designed();
  // Directed mode measures this frame too, and its right edge, Max - 10 + 100, overflows before
  // the border is touched.
  window->addFrame("frmHuge", {Max - 10, 0, 100, 100});
  Keyboard keyboard("{id}");
  EXPECT_THROW(keyboard.SetColor(*window, C1, C2, 1), Error);
  EXPECT_EQ(keyboard.BgColor(), C1);
  EXPECT_EQ(keyboard.FgColor(), C2);
  EXPECT_EQ(window->DirectedScanning(), 1);
  EXPECT_TRUE(window->frame("frmNext").visible());
  EXPECT_TRUE(window->log.empty());
  // The final repaint is never reached.
  EXPECT_EQ(window->framesColoured(DesignBackColor).size(), 6u);
}

}  // namespace
}  // namespace halmoret::core
