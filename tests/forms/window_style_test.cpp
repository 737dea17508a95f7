/*
 * Checks the window calls on forms: reading and writing the extended style, applying it with a
 * frame change, moving, sizing and raising. Each test gets a fresh form and reaches it through its
 * native handle, then compares what the calls return with what the form itself reports. A style
 * write takes effect in two steps, SetWindowLongA to store it and SetWindowPos with
 * SWP_FRAMECHANGED to apply it.
 */
#include "forms/window_style.h"

#include <gtest/gtest.h>

#include <QEvent>
#include <QObject>

#include "forms/qt_access_p.h"
#include "forms_testing/scripted_input.h"
#include "widget_testing.h"

namespace halmoret::forms {
namespace {

// With size, position and stacking order all kept, the zeros passed beside these flags are
// ignored.
constexpr std::uint32_t kFrameChanged = SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_FRAMECHANGED;

class WindowStyle : public ::testing::Test {
 protected:
  // The form goes first so that the deletions it puts off are delivered here; left to the member's
  // own destruction, they would come after the events had run.
  ~WindowStyle() override {
    form.reset();
    testing::processEvents();
  }
  std::unique_ptr<Form> form = std::make_unique<Form>("frmStyle", "Style", border::FixedDialog, 3240, 1905);
};

TEST_F(WindowStyle, ToolWindowBitTakesEffectWhenTheFrameChanges) {
  EXPECT_EQ(kFrameChanged, 0x27u);
  form->setLeft(1000);
  form->show();
  const WindowHandle h = form->nativeHandle();
  const std::int32_t original = GetWindowLongA(h, GWL_EXSTYLE);

  // The call returns the value it replaces, and the form must not change before the frame change
  // below.
  EXPECT_EQ(SetWindowLongA(h, GWL_EXSTYLE, original ^ WS_EX_TOOLWINDOW), original);
  EXPECT_FALSE(isToolWindow(*form));
  EXPECT_NE(SetWindowPos(h, 0, 0, 0, 0, 0, kFrameChanged), 0);
  EXPECT_TRUE(isToolWindow(*form));
  EXPECT_TRUE(form->visible());
  EXPECT_EQ(form->left(), 1000);
  EXPECT_EQ(form->width(), 3330);

  // Flipping the same bit a second time must bring back the original style exactly.
  SetWindowLongA(h, GWL_EXSTYLE, GetWindowLongA(h, GWL_EXSTYLE) ^ WS_EX_TOOLWINDOW);
  SetWindowPos(h, 0, 0, 0, 0, 0, kFrameChanged);
  EXPECT_EQ(GetWindowLongA(h, GWL_EXSTYLE), original);
  EXPECT_FALSE(isToolWindow(*form));
  EXPECT_TRUE(form->visible());
}

TEST_F(WindowStyle, AnActiveFormStaysActiveAcrossTheChange) {
  CommandButton& button = form->addButton("cmdKey", "Ένα", {240, 120, 1215, 615}, 0);
  form->show();
  button.setFocus();
  const WindowHandle h = form->nativeHandle();
  SetWindowLongA(h, GWL_EXSTYLE, GetWindowLongA(h, GWL_EXSTYLE) ^ WS_EX_TOOLWINDOW);
  SetWindowPos(h, 0, 0, 0, 0, 0, kFrameChanged);
  // A focus change that arrives late, as an event, would otherwise escape the check below.
  testing::processEvents();
  EXPECT_TRUE(isToolWindow(*form));
  EXPECT_EQ(focusOwner(*form), "cmdKey");
}

TEST_F(WindowStyle, HiddenFormStaysHidden) {
  const WindowHandle h = form->nativeHandle();
  SetWindowLongA(h, GWL_EXSTYLE, WS_EX_TOOLWINDOW);
  SetWindowPos(h, 0, 0, 0, 0, 0, kFrameChanged);
  EXPECT_TRUE(isToolWindow(*form));
  EXPECT_FALSE(form->visible());
}

TEST_F(WindowStyle, MovesAndSizesInPixelsUnlessTold) {
  const WindowHandle h = form->nativeHandle();
  const double dpi = 96;  // the offscreen screen
  // Neither SWP_NOMOVE nor SWP_NOSIZE is given, so all four numbers count: at 96 dpi a pixel is 15
  // twips, which puts the left edge at 1500 and makes the width 4500.
  ASSERT_NE(SetWindowPos(h, 0, 100, 50, 300, 200, SWP_NOZORDER), 0);
  EXPECT_EQ(form->left(), pixelsToTwips(100, dpi));
  EXPECT_EQ(form->top(), pixelsToTwips(50, dpi));
  EXPECT_EQ(form->width(), pixelsToTwips(300, dpi));
  EXPECT_EQ(form->height(), pixelsToTwips(200, dpi));
  EXPECT_TRUE(form->loaded());
}

// Qt tells a window of each raise by a ZOrderChange event.
class RaiseCounter final : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ZOrderChange) ++raises;
    // False lets the event go on to the window, so counting does not alter what is measured.
    return false;
  }
  int raises = 0;
};

TEST_F(WindowStyle, RaisesOnlyToTheTopAndNeverWithNoZOrder) {
  struct Row {
    const char* name;
    std::uint32_t flags;
    bool afterAnother;  // insertAfter names a window instead of the top
    bool raised;
  };
  const Row rows[] = {
      {"SWP_NOZORDER keeps the stacking order", SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER, false, false},
      {"the frame change keeps it too", kFrameChanged, false, false},
      {"without SWP_NOZORDER to the top", SWP_NOSIZE | SWP_NOMOVE, false, true},
      {"a move without SWP_NOZORDER", SWP_NOSIZE, false, true},
      {"behind another window is not supported", SWP_NOSIZE | SWP_NOMOVE, true, false},
  };
  Form other("frmOther", "Other", border::FixedDialog, 1000, 1000);
  form->show();
  other.show();
  const WindowHandle h = form->nativeHandle();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    RaiseCounter counter;
    // Installed only after both forms are shown, so raises caused by showing them are not counted,
    // and each row starts from zero.
    widgetOf(*form)->installEventFilter(&counter);
    // Even the unsupported request to go behind another window must report success; it just must
    // not raise the form.
    EXPECT_NE(SetWindowPos(h, row.afterAnother ? other.nativeHandle() : 0, 10, 10, 0, 0, row.flags), 0);
    widgetOf(*form)->removeEventFilter(&counter);
    EXPECT_EQ(counter.raises > 0, row.raised);
  }
}

TEST_F(WindowStyle, BadHandlesAndIndexesGiveZero) {
  const WindowHandle h = form->nativeHandle();
  // A known value to compare with at the end, showing that the refused writes left the style
  // alone.
  SetWindowLongA(h, GWL_EXSTYLE, 0x80);
  for (const WindowHandle bad : {WindowHandle{0}, WindowHandle{1}, h + 1}) {
    EXPECT_EQ(GetWindowLongA(bad, GWL_EXSTYLE), 0);
    EXPECT_EQ(SetWindowLongA(bad, GWL_EXSTYLE, 0x80), 0);
    EXPECT_EQ(SetWindowPos(bad, 0, 0, 0, 0, 0, kFrameChanged), 0);
  }
  // The handle is good here and only the index is refused.
  EXPECT_EQ(GetWindowLongA(h, -16), 0);
  EXPECT_EQ(SetWindowLongA(h, -16, 5), 0);
  EXPECT_EQ(GetWindowLongA(h, GWL_EXSTYLE), 0x80);

  EXPECT_EQ(formFromHandle(h), form.get());
  EXPECT_EQ(formFromHandle(h + 1), nullptr);
  // The Form object outlives its window, so the lookup must follow the window's life and stop
  // finding the form at this point.
  form->unload();  // the handle dies with the window
  EXPECT_EQ(formFromHandle(h), nullptr);
  EXPECT_EQ(GetWindowLongA(h, GWL_EXSTYLE), 0);
  EXPECT_EQ(SetWindowPos(h, 0, 0, 0, 0, 0, kFrameChanged), 0);
}

}  // namespace
}  // namespace halmoret::forms
