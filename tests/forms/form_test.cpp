/*
 * Checks that a form and its frames, buttons and timers behave as their callers expect, by making
 * calls on the form and then looking at the Qt widgets behind it. The fixture builds a fresh,
 * hidden form for each test; a test that needs keys or focus shows and activates it first, then
 * sends input through QTest or the scripted helpers, and the handlers note what they saw in a
 * local list or counter. Geometry is written and read in twips, while the widgets are checked in
 * pixels at the primary screen's DPI. Work the form puts off, such as answering a close request,
 * is seen only after the event loop has run.
 */
#include "forms/form.h"

#include <gtest/gtest.h>

#include <chrono>

#include <QApplication>
#include <QFontInfo>
#include <QKeyEvent>
#include <QPointer>
#include <QFontMetrics>
#include <QImage>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <halmoret/forms/application.h>
#include "forms/qt_access_p.h"
#include "forms_testing/scripted_input.h"
#include "widget_testing.h"

namespace halmoret::forms {
namespace {

using automation::Error;
namespace errc = automation::errc;
using testing::processEvents;
using testing::ReportedFailures;

// A form with a frame behind two buttons, and a timer.
class FormTest : public ::testing::Test {
 protected:
  // The controls are made from the form, so the form has to be initialised first; the order of the
  // members below decides that, not the order of this list. The numbers 3240 by 1905 are the
  // client area. The tab indexes run against the order of declaration: cmdSecond has 0 and
  // cmdFirst has 1, so a test can tell the two orders apart.
  FormTest()
      : form(std::make_unique<Form>("frmTest", "Δοκιμή", border::FixedDialog, 3240, 1905)),
        frame(form->addFrame("frmBack", {120, 0, 1455, 855}, 0x00C0C0FF)),
        first(form->addButton("cmdFirst", "Ένα", {240, 120, 1215, 615}, 1)),
        second(form->addButton("cmdSecond", "Δύο", {1800, 120, 1215, 615}, 0)),
        timer(form->addTimer("Timer1", 20)) {
    // Counts how often the load step runs. Registering it does not load the form, so a test begins
    // with loads at 0.
    form->onLoad([this] { ++loads; });
  }
  ~FormTest() override {
    // The form goes while the fixture's other members still exist, and the event loop then gets a
    // turn, so that what the destruction left queued is not left for the next test.
    form.reset();
    processEvents();
  }

  // The form is shown before it is given the focus, because a hidden one refuses it. The wait
  // matters to tests that send keys to QApplication::focusWidget(), which is null until a window
  // of the application is active. Afterwards the focus is on cmdSecond, the first button in tab
  // order, so a test about cmdFirst has to move it.
  void showAndActivate() {
    form->show();
    form->setFocus();
    ASSERT_TRUE(QTest::qWaitForWindowActive(widgetOf(*form)));
  }

  QWidget* widget(std::string_view control) const { return widgetOf(*form, control); }
  static double dpiX() { return QGuiApplication::primaryScreen()->logicalDotsPerInchX(); }
  static double dpiY() { return QGuiApplication::primaryScreen()->logicalDotsPerInchY(); }

  // Has to stay declared before the references, which are initialised from it. They refer to
  // controls of this form: they can still be called after unload(), when the calls fail with an
  // error, but not once the form is destroyed or replaced.
  std::unique_ptr<Form> form;
  Frame& frame;
  CommandButton& first;
  CommandButton& second;
  Timer& timer;
  int loads = 0;
};

// The order is that of the add calls, across all kinds of control and whatever the tab index:
// cmdFirst comes before cmdSecond although its index is higher. Names are matched with their case,
// so "cmdsecond" finds nothing.
TEST_F(FormTest, ControlsComeInDeclarationOrder) {
  std::vector<std::string> names;
  for (const Control* c : form->controls()) names.push_back(c->name());
  EXPECT_EQ(names, (std::vector<std::string>{"frmBack", "cmdFirst", "cmdSecond", "Timer1"}));
  EXPECT_EQ(form->find("cmdSecond"), &second);
  EXPECT_EQ(form->find("cmdsecond"), nullptr);
}

TEST_F(FormTest, LoadsOnceAtTheFirstChangeOfGeometry) {
  EXPECT_FALSE(form->loaded());
  (void)form->width();  // reading does not load
  EXPECT_EQ(loads, 0);
  // The first write of a position loads the form while it is still hidden. The second write and
  // show() find it loaded, which keeps the count at 1.
  form->setTop(100);
  EXPECT_TRUE(form->loaded());
  form->setLeft(1000);
  form->show();
  EXPECT_EQ(loads, 1);
}

TEST_F(FormTest, ShowLoadsAFormNotYetPlaced) {
  form->show();
  EXPECT_EQ(loads, 1);
  EXPECT_TRUE(form->visible());
}

// The load step runs inside setHeight(3000), so its error leaves through that call. It counts as
// done although it threw: setHeight(3100) neither runs it again nor fails, and the new height is
// kept.
TEST_F(FormTest, FailingLoadStepGoesToTheCallerAndRunsOnce) {
  form->onLoad([this] {
    ++loads;
    throw Error(errc::Failed, "load failed");
  });
  EXPECT_AUTOMATION_ERROR(form->setHeight(3000), errc::Failed, "load failed");
  form->setHeight(3100);
  EXPECT_EQ(loads, 1);
  EXPECT_EQ(form->height(), 3100);
}

// The outer size adds fixed borders to the client area, whatever the window manager draws: 45
// twips at the left, right and bottom and 285 at the top. Hence 3240 + 90 = 3330 and 1905 + 330 =
// 2235. Going the other way, an outer width of 3335 leaves a client width of 3245, and a left of
// 1000 puts the client area at 1045.
TEST_F(FormTest, OuterSizeIsTheClientSizeWithFixedMetrics) {
  EXPECT_EQ(form->width(), 3330);
  EXPECT_EQ(form->height(), 2235);
  QWidget* w = widgetOf(*form);
  EXPECT_EQ(w->width(), twipsToPixels(3240, dpiX()));
  EXPECT_EQ(w->height(), twipsToPixels(1905, dpiY()));

  form->setWidth(3335);
  form->setHeight(3195);
  form->setLeft(1000);
  form->setTop(100);
  // What was written reads back, though the pixels are rounded.
  EXPECT_EQ(form->width(), 3335);
  // The form has to remember the twips it was given. At 96 DPI the client width of 3245 twips is
  // 216.33 pixels, so no whole number of pixels would convert back to an outer width of 3335.
  EXPECT_EQ(form->height(), 3195);
  EXPECT_EQ(form->left(), 1000);
  EXPECT_EQ(form->top(), 100);
  EXPECT_EQ(w->width(), twipsToPixels(3245, dpiX()));
  EXPECT_EQ(w->height(), twipsToPixels(2865, dpiY()));
  EXPECT_EQ(w->x(), twipsToPixels(1045, dpiX()));
  EXPECT_EQ(w->y(), twipsToPixels(385, dpiY()));
}

TEST_F(FormTest, ControlGeometryIsInTwipsOfTheClientArea) {
  EXPECT_EQ(widget("frmBack")->geometry(),
            QRect(twipsToPixels(120, dpiX()), 0, twipsToPixels(1455, dpiX()), twipsToPixels(855, dpiY())));
  EXPECT_EQ(first.geometry().left, 240);
  EXPECT_EQ(first.geometry().height, 615);
}

// Here the widget is moved behind the form's back, and the form's position has to follow. The
// expected values come from geometry(), not from the 150 and 30 passed to move(), because move()
// places a window with its frame and geometry() leaves the frame out. With the client area at x =
// 150 and 96 DPI, left is 150 * 15 - 45 = 2205.
TEST_F(FormTest, FollowsTheWidgetWhenTheWindowSystemMovesIt) {
  form->show();
  QWidget* w = widgetOf(*form);
  w->move(150, 30);
  EXPECT_EQ(form->left(), pixelsToTwips(w->geometry().x(), dpiX()) - 45);
  EXPECT_EQ(form->top(), pixelsToTwips(w->geometry().y(), dpiY()) - 285);
  EXPECT_EQ(form->width(), 3330);
}

// A fixed dialog is held by equal minimum and maximum sizes, and switching the style has to set
// and lift that limit without changing the form's own width. A style other than the two supported
// is refused with an error naming the form and the value.
TEST_F(FormTest, FixedDialogCannotBeResizedSizableCan) {
  QWidget* w = widgetOf(*form);
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  form->setBorderStyle(border::Sizable);
  EXPECT_EQ(form->borderStyle(), border::Sizable);
  EXPECT_NE(w->minimumSize(), w->maximumSize());
  form->setBorderStyle(border::FixedDialog);
  EXPECT_EQ(w->minimumSize(), w->maximumSize());
  EXPECT_EQ(form->width(), 3330);
  EXPECT_AUTOMATION_ERROR(form->setBorderStyle(1), errc::InvalidCall,
                          "form frmTest: border style 1 is not supported (2 sizable, 3 fixed dialog)");
}

TEST_F(FormTest, FramesLieBehindButtonsAndHaveTheirColour) {
  form->show();
  QWidget* w = widgetOf(*form);
  // cmdFirst lies wholly inside the frame's rectangle, and both are children of the window itself,
  // so only their stacking decides which one childAt() finds.
  const QPoint insideBoth = widget("cmdFirst")->geometry().center();
  EXPECT_EQ(w->childAt(insideBoth), widget("cmdFirst"));
  EXPECT_EQ(widget("frmBack")->parentWidget(), w);
  EXPECT_EQ(widget("cmdFirst")->parentWidget(), w);

  const QImage picture = w->grab().toImage();
  // Colours are written 0x00BBGGRR, so the fixture's 0x00C0C0FF is red FF, green C0, blue C0. The
  // point two pixels in from the frame's corner is clear of cmdFirst, which starts 120 twips
  // further right and down.
  EXPECT_EQ(picture.pixelColor(widget("frmBack")->geometry().topLeft() + QPoint(2, 2)), QColor(0xFF, 0xC0, 0xC0));
  frame.setBackColor(0x00FF0000);  // blue in 0x00BBGGRR
  EXPECT_EQ(frame.backColor(), 0x00FF0000u);
  EXPECT_EQ(w->grab().toImage().pixelColor(widget("frmBack")->geometry().topLeft() + QPoint(2, 2)), QColor(0, 0, 0xFF));
}

// visible() tells what was set on the control, unlike the widget's isVisible(), which is also
// false while the window is hidden. A button hidden before the form is shown has to stay hidden
// when show() displays the rest.
TEST_F(FormTest, ControlVisibilityIsTheControlsOwn) {
  EXPECT_TRUE(first.visible());  // the form is not shown yet
  first.setVisible(false);
  form->show();
  EXPECT_FALSE(first.visible());
  EXPECT_FALSE(widget("cmdFirst")->isVisible());
  EXPECT_TRUE(second.visible());
}

// Over the buttons on the form: not a hidden one, nor one outside the
// form's client area (the keyboard's Command1).
TEST_F(FormTest, TabMovesTheFocusByTabIndexOverShownButtons) {
  CommandButton& third = form->addButton("cmdThird", "Τρία", {240, 1080, 1215, 615}, 2);
  // Shares tab index 1 with cmdFirst but starts at 30000 twips, far below the client height of
  // 1905. If it were not skipped, it would turn up in the sequence below.
  form->addButton("cmdOutside", "Έξω", {240, 30000, 1215, 615}, 1);
  showAndActivate();
  second.setFocus();  // tab index 0
  // The key goes to whichever widget has the focus at that moment, so repeated calls walk on from
  // button to button.
  const auto tab = [&] {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    return focusOwner(*form);
  };
  // The round is cmdSecond (0), cmdFirst (1), cmdThird (2) and back to the start. With cmdFirst
  // hidden it is cmdSecond and cmdThird, which Backtab walks in reverse. With cmdThird hidden too,
  // Tab has nowhere else to go and the focus stays.
  EXPECT_EQ(tab(), "cmdFirst");
  EXPECT_EQ(tab(), "cmdThird");
  EXPECT_EQ(tab(), "cmdSecond");
  first.setVisible(false);
  EXPECT_EQ(tab(), "cmdThird");
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(focusOwner(*form), "cmdSecond");
  third.setVisible(false);
  EXPECT_EQ(tab(), "cmdSecond");
}

// The error names the outermost cause: while the form is hidden, a button's refusal speaks of the
// window, and only on a shown form does it speak of the button.
TEST_F(FormTest, FocusOnAHiddenFormOrControlFails) {
  EXPECT_AUTOMATION_ERROR(form->setFocus(), errc::InvalidCall,
                          "cannot give the focus to the window frmTest: it is hidden");
  EXPECT_AUTOMATION_ERROR(first.setFocus(), errc::InvalidCall,
                          "cannot give the focus to cmdFirst: the window frmTest is hidden");
  form->show();
  first.setVisible(false);
  EXPECT_AUTOMATION_ERROR(first.setFocus(), errc::InvalidCall, "cannot give the focus to cmdFirst: the button is hidden");
  // Nothing was queued: showing the button does not give it the focus.
  showAndActivate();
  first.setVisible(true);
  processEvents();
  EXPECT_NE(focusOwner(*form), "cmdFirst");
}

TEST_F(FormTest, FocusOwnerNamesTheControlOrTheWindow) {
  EXPECT_EQ(focusOwner(*form), "");
  form->show();
  form->setFocus();
  EXPECT_EQ(focusOwner(*form), "cmdSecond");  // at once, on the first button in tab order
  first.setFocus();
  EXPECT_EQ(focusOwner(*form), "cmdFirst");
  second.setFocus();
  EXPECT_EQ(focusOwner(*form), "cmdSecond");
  form->setFocus();  // a control with the focus keeps it
  EXPECT_EQ(focusOwner(*form), "cmdSecond");
  processEvents();
  EXPECT_EQ(focusOwner(*form), "cmdSecond");
  second.setVisible(false);  // Qt moves the focus on
  first.setVisible(false);
  processEvents();
  // With no button left to take it, the focus belongs to the window, and the window's own name is
  // returned.
  EXPECT_EQ(focusOwner(*form), "frmTest");
  form->setVisible(false);
  EXPECT_EQ(focusOwner(*form), "") << "a hidden window has no focus";
}

TEST_F(FormTest, GreekCaptionsHaveGlyphs) {
  const QFont font = widget("cmdFirst")->font();
  const QFontMetrics metrics(font);
  // The literals are UTF-8, in which a Greek letter takes two bytes, so they are converted first;
  // each QChar is then one whole character to look up.
  for (const char* caption : {"Ένα", "Δύο", "Επόμενο Πληκτρολόγιο", "όλοι μόνος πάντα άγγελος"})
    for (const QChar c : QString::fromUtf8(caption)) EXPECT_TRUE(metrics.inFont(c)) << caption;
  EXPECT_EQ(static_cast<QPushButton*>(widget("cmdFirst"))->text(), QString::fromUtf8("Ένα"));
  EXPECT_EQ(widgetOf(*form)->windowTitle(), QString::fromUtf8("Δοκιμή"));
}

// The captions are in the window's caption font whatever the application's
// font, which may have no Greek at all.
TEST(FormCaptionFont, IsTheWindowsNotTheApplicationsFont) {
  // The application's font is shared by the whole process, so it is put back before the checks and
  // later tests do not inherit it. The family names are read while the other font is still set.
  // QFont::family() gives the family asked for, so the comparison does not depend on that font
  // being installed.
  const QFont applicationFont = QApplication::font();
  QApplication::setFont(QFont(QStringLiteral("Standard Symbols PS")));
  Form form("frmTest", "Δοκιμή", border::FixedDialog, 3240, 1905);
  form.addButton("cmdFirst", "Ένα", {240, 120, 1215, 615}, 1);
  const std::string windowFamily = widgetOf(form)->font().family().toStdString();
  const std::string buttonFamily = widgetOf(form, "cmdFirst")->font().family().toStdString();
  QApplication::setFont(applicationFont);
  EXPECT_NE(windowFamily, "Standard Symbols PS");
  EXPECT_EQ(buttonFamily, windowFamily);
}

// A caption is fitted to its own button: the same caption on a button too
// narrow for its longest word is set smaller there and only there, whichever
// button of whichever window was fitted first.
TEST(FormCaptionFit, EachButtonGetsTheSizeItsOwnWidthNeeds) {
  const char* caption = "Επόμενο Πληκτρολόγιο";
  const Rect wide{0, 0, 5000, 615};
  const Rect narrow{0, 700, 900, 615};
  // Both orders are tried because a size remembered by caption alone would pass one of them by
  // luck: the button fitted first would hand its size to the other.
  for (const bool wideFirst : {true, false}) {
    SCOPED_TRACE(wideFirst ? "wide button first" : "narrow button first");
    Form form("frmTest", "Δοκιμή", border::FixedDialog, 6000, 1905);
    if (wideFirst) form.addButton("cmdWide", caption, wide, 1);
    form.addButton("cmdNarrow", caption, narrow, 2);
    if (!wideFirst) form.addButton("cmdWide", caption, wide, 1);
    const auto* wideButton = static_cast<QPushButton*>(widgetOf(form, "cmdWide"));
    const auto* narrowButton = static_cast<QPushButton*>(widgetOf(form, "cmdNarrow"));
    // The window's font size is the full size. The wide button has to keep it, and only the narrow
    // one, 900 twips or 60 pixels at 96 DPI, goes below it.
    EXPECT_EQ(wideButton->font().pointSizeF(), widgetOf(form)->font().pointSizeF());
    EXPECT_LT(narrowButton->font().pointSizeF(), wideButton->font().pointSizeF());
    EXPECT_TRUE(captionFits(*wideButton));
    EXPECT_TRUE(captionFits(*narrowButton));
  }
}

// --- buttons and keys ---------------------------------------------------------

enum class Input { MouseClick, KeyClick, KeyPress, KeyRelease };

// One input and the exact sequence of handler calls it has to cause. The name becomes part of the
// test's name, so it has to be unique and made of letters, digits or underscores. The mouse row
// leaves key and modifiers empty, since they are not read for a click.
struct ButtonRow {
  const char* name;
  Input input;
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  std::vector<std::string> seen;  // what the button's handlers see
};

class ButtonInput : public FormTest, public ::testing::WithParamInterface<ButtonRow> {};

TEST_P(ButtonInput, ReachesTheHandlers) {
  // All three handlers write to one list, so the order between clicks and key events is checked
  // too, not just their number.
  std::vector<std::string> seen;
  first.onClick([&] { seen.push_back("click"); });
  first.onKeyDown([&](std::int16_t code) { seen.push_back("down " + std::to_string(code)); });
  first.onKeyUp([&](std::int16_t code) { seen.push_back("up " + std::to_string(code)); });
  showAndActivate();
  first.setFocus();
  QWidget* target = widget("cmdFirst");
  const ButtonRow& row = GetParam();
  switch (row.input) {
    case Input::MouseClick: QTest::mouseClick(target, Qt::LeftButton); break;
    case Input::KeyClick: QTest::keyClick(target, row.key, row.modifiers); break;
    case Input::KeyPress: QTest::keyPress(target, row.key, row.modifiers); break;
    case Input::KeyRelease: QTest::keyRelease(target, row.key, row.modifiers); break;
  }
  EXPECT_EQ(seen, row.seen);
}

// Enter clicks as it goes down, so "click" stands before "up 13"; Space clicks as it comes up, so
// "click" stands after "up 32". The PressOnly style of input shows the same split: Enter pressed
// and not released has clicked, Space has not. QTest sends Shift as a key of its own around the
// letter, hence 16 first and last. Letters give the code of their capital, K being 75, and a key
// with no code calls no handler.
INSTANTIATE_TEST_SUITE_P(
    Forms, ButtonInput,
    ::testing::Values(
        ButtonRow{"Mouse", Input::MouseClick, {}, {}, {"click"}},
        ButtonRow{"EnterClicksOnPress", Input::KeyPress, Qt::Key_Return, {}, {"down 13", "click"}},
        ButtonRow{"Enter", Input::KeyClick, Qt::Key_Return, {}, {"down 13", "click", "up 13"}},
        ButtonRow{"KeypadEnter", Input::KeyClick, Qt::Key_Enter, Qt::KeypadModifier, {"down 13", "click", "up 13"}},
        ButtonRow{"SpacePressDoesNotClick", Input::KeyPress, Qt::Key_Space, {}, {"down 32"}},
        ButtonRow{"SpaceClicksOnRelease", Input::KeyClick, Qt::Key_Space, {}, {"down 32", "up 32", "click"}},
        ButtonRow{"Letter", Input::KeyClick, Qt::Key_K, {}, {"down 75", "up 75"}},
        ButtonRow{"ShiftedLetter", Input::KeyClick, Qt::Key_I, Qt::ShiftModifier,
                  {"down 16", "down 73", "up 73", "up 16"}},
        ButtonRow{"Digit", Input::KeyClick, Qt::Key_7, {}, {"down 55", "up 55"}},
        ButtonRow{"Arrow", Input::KeyPress, Qt::Key_Down, {}, {"down 40"}},
        ButtonRow{"KeyWithoutCode", Input::KeyClick, Qt::Key_yen, {}, {}}),
    [](const auto& info) { return info.param.name; });

// On a Greek layout the key I arrives as the Greek letter iota; its place on
// the keyboard still gives the code of I.
TEST_F(FormTest, ANonLatinLetterGivesTheCodeOfItsKey) {
  std::vector<std::string> seen;
  first.onKeyDown([&](std::int16_t code) { seen.push_back("down " + std::to_string(code)); });
  first.onKeyUp([&](std::int16_t code) { seen.push_back("up " + std::to_string(code)); });
  showAndActivate();
  first.setFocus();
  constexpr int iota = 0x399;
  constexpr quint32 keyI = 23 + 8;
  // The events are built by hand so that they can carry a native scan code. The native virtual key
  // is left at 0 and the key itself is iota, so the scan code is what leads to 73, the code of I.
  // sendEvent() delivers at once, and the list can be checked without running the event loop.
  QKeyEvent press(QEvent::KeyPress, iota, Qt::NoModifier, keyI, 0, 0, QString::fromUtf8("ι"));
  QKeyEvent release(QEvent::KeyRelease, iota, Qt::NoModifier, keyI, 0, 0, QString::fromUtf8("ι"));
  QApplication::sendEvent(widget("cmdFirst"), &press);
  QApplication::sendEvent(widget("cmdFirst"), &release);
  EXPECT_EQ(seen, (std::vector<std::string>{"down 73", "up 73"}));
}

// The scripted helpers have to cause what real input does: pressKey gives a down and an up, and
// keyDown and keyUp of 32 end in a click after the release, as Space does on a button.
TEST_F(FormTest, ScriptedInputGoesToTheNamedButton) {
  std::vector<std::string> seen;
  second.onClick([&] { seen.push_back("click"); });
  second.onKeyDown([&](std::int16_t code) { seen.push_back("down " + std::to_string(code)); });
  second.onKeyUp([&](std::int16_t code) { seen.push_back("up " + std::to_string(code)); });
  showAndActivate();
  click(*form, "cmdSecond");
  pressKey(*form, "cmdSecond", 73);
  keyDown(*form, "cmdSecond", 32);
  keyUp(*form, "cmdSecond", 32);
  EXPECT_EQ(seen, (std::vector<std::string>{"click", "down 73", "up 73", "down 32", "up 32", "click"}));
  processEvents();
  EXPECT_EQ(focusOwner(*form), "cmdSecond");

  EXPECT_AUTOMATION_ERROR(click(*form, "frmBack"), errc::InvalidCall, "click: frmTest has no button named frmBack");
  second.setVisible(false);
  EXPECT_AUTOMATION_ERROR(click(*form, "cmdSecond"), errc::InvalidCall, "cannot click cmdSecond: the button is hidden");
  // pressKey gives the button the focus first, so a hidden button is refused with the focus error,
  // not with one about clicking.
  EXPECT_AUTOMATION_ERROR(pressKey(*form, "cmdSecond", 73), errc::InvalidCall,
                          "cannot give the focus to cmdSecond: the button is hidden");
  // cmdFirst is used because it is still shown, which leaves the key code as the only thing wrong.
  EXPECT_AUTOMATION_ERROR(pressKey(*form, "cmdFirst", 7), errc::InvalidCall, "key code 7 has no key");
}

// The error must not come out of click(), and must not disable the handler either: the second
// click runs it again and is reported separately. The report says where it happened as form,
// control and event.
TEST_F(FormTest, AFailingHandlerIsReportedAndTheFormGoesOn) {
  ReportedFailures reported;
  int clicks = 0;
  first.onClick([&] {
    ++clicks;
    throw Error(errc::Failed, "handler failed");
  });
  showAndActivate();
  click(*form, "cmdFirst");
  click(*form, "cmdFirst");
  EXPECT_EQ(clicks, 2);
  ASSERT_EQ(reported.entries().size(), 2u);
  EXPECT_EQ(reported.entries()[0].number, errc::Failed);
  EXPECT_EQ(reported.entries()[0].description, "handler failed");
  EXPECT_EQ(reported.entries()[0].where, "frmTest.cmdFirst click handler");
}

// Whatever a handler throws stops in the kit, is reported, and ends the
// handler: an unload afterwards deletes the window at once, as it does
// outside handlers, instead of waiting for the event loop.
TEST_F(FormTest, WhateverAHandlerThrowsIsReportedAndEndsTheHandler) {
  struct Row {
    const char* thrown;
    std::function<void()> handler;
    std::int32_t number;
    std::string description;
  };
  // An automation error keeps its own number and text. A standard exception is reported as
  // Internal with its what() text, and any other type as Internal with a fixed text, there being
  // nothing to read from it.
  const Row rows[] = {
      {"an automation error", [] { throw Error(errc::Failed, "handler failed"); }, errc::Failed, "handler failed"},
      {"a standard exception", [] { throw std::runtime_error("broken"); }, errc::Internal, "broken"},
      {"anything else", [] { throw 42; }, errc::Internal, "the handler threw an exception of unknown type"},
  };
  showAndActivate();
  for (const Row& row : rows) {
    SCOPED_TRACE(row.thrown);
    // Made anew for each row, so that exactly one entry is expected each time.
    ReportedFailures reported;
    first.onClick(row.handler);
    click(*form, "cmdFirst");
    ASSERT_EQ(reported.entries().size(), 1u);
    EXPECT_EQ(reported.entries()[0].number, row.number);
    EXPECT_EQ(reported.entries()[0].description, row.description);
  }
  // A QPointer turns null when its widget is destroyed. No events are processed between unload()
  // and the check, so the test fails if a handler that threw still counts as running and the
  // deletion is put off.
  const QPointer<QWidget> window = widgetOf(*form);
  form->unload();
  EXPECT_TRUE(window.isNull());
}

// --- timers -------------------------------------------------------------------

TEST_F(FormTest, TimerTicksWhileEnabled) {
  int ticks = 0;
  timer.onTick([&] { ++ticks; });
  EXPECT_FALSE(timer.enabled());
  EXPECT_EQ(timer.interval(), 20);
  runEventLoop(100);
  EXPECT_EQ(ticks, 0);
  timer.setEnabled(true);
  // Waits for two ticks, which shows that the timer repeats, and allows far more time than they
  // need so that a slow machine does not fail the test.
  EXPECT_TRUE(testing::runEventLoopUntil([&] { return ticks >= 2; }, std::chrono::seconds(5)))
      << "the enabled timer ticked " << ticks << " times in 5 s";
  timer.setEnabled(false);
  // The count is taken after the timer is disabled, and a further run of the event loop must not
  // raise it.
  const int stopped = ticks;
  runEventLoop(100);
  EXPECT_EQ(ticks, stopped);
  EXPECT_AUTOMATION_ERROR(timer.setInterval(-1), errc::InvalidCall, "timer Timer1: the interval cannot be negative");
}

// --- unload -------------------------------------------------------------------

TEST_F(FormTest, AfterUnloadEveryCallFails) {
  form->show();
  form->unload();
  form->unload();  // once is enough
  EXPECT_TRUE(form->unloaded());
  const std::string gone = "the form frmTest is unloaded";
  EXPECT_AUTOMATION_ERROR(form->setLeft(1), errc::ObjectNotSet, gone);
  EXPECT_AUTOMATION_ERROR((void)form->width(), errc::ObjectNotSet, gone);
  EXPECT_AUTOMATION_ERROR(form->show(), errc::ObjectNotSet, gone);
  EXPECT_AUTOMATION_ERROR((void)form->visible(), errc::ObjectNotSet, gone);
  EXPECT_AUTOMATION_ERROR((void)form->nativeHandle(), errc::ObjectNotSet, gone);
  EXPECT_AUTOMATION_ERROR(frame.setBackColor(0), errc::ObjectNotSet, gone);
  EXPECT_AUTOMATION_ERROR(first.setFocus(), errc::ObjectNotSet, gone);
  EXPECT_AUTOMATION_ERROR((void)second.visible(), errc::ObjectNotSet, gone);
  EXPECT_AUTOMATION_ERROR(timer.setEnabled(true), errc::ObjectNotSet, gone);
  EXPECT_AUTOMATION_ERROR(click(*form, "cmdFirst"), errc::ObjectNotSet, gone);
}

TEST_F(FormTest, AHandlerMayUnloadOrDestroyItsForm) {
  first.onClick([&] { form->unload(); });
  second.onKeyDown([&](std::int16_t) { form.reset(); });
  showAndActivate();
  // The handler unloads the form from inside its own button's click, so the click has to finish on
  // a form that is already unloaded.
  click(*form, "cmdFirst");
  EXPECT_TRUE(form->unloaded());
  processEvents();

  // The new form is built before the old one is destroyed by the assignment. From here on the
  // fixture's frame, first, second and timer refer to controls that no longer exist, so the rest
  // of the test uses only b.
  form = std::make_unique<Form>("frmOther", "Other", border::FixedDialog, 1000, 1000);
  CommandButton& b = form->addButton("cmdB", "B", {0, 0, 500, 500}, 0);
  // Goes further than unloading: the Form object is destroyed while a handler of its own button is
  // running, in the middle of pressKey.
  b.onKeyDown([&](std::int16_t) { form.reset(); });
  showAndActivate();
  pressKey(*form, "cmdB", 32);  // the release goes to a widget waiting for deletion
  EXPECT_EQ(form, nullptr);
  processEvents();
}

TEST_F(FormTest, ClosingFromTheTitleBarUnloadsUnlessTheFormAnswersItself) {
  form->show();
  // With no handler for the close request, the form unloads itself once the event loop has run.
  widgetOf(*form)->close();
  processEvents();
  EXPECT_TRUE(form->unloaded());

  form = std::make_unique<Form>("frmOther", "Other", border::FixedDialog, 1000, 1000);
  int requests = 0;
  form->onCloseRequest([&] { ++requests; });
  form->show();
  // With a handler set, close() only leaves a request to be delivered later, so the count is still
  // 0 on return and 1 after the events are processed. The window stays open unless the handler
  // closes it.
  widgetOf(*form)->close();
  EXPECT_EQ(requests, 0) << "answered apart from the request";
  processEvents();
  EXPECT_EQ(requests, 1);
  EXPECT_FALSE(form->unloaded());
  EXPECT_TRUE(form->visible()) << "the handler decides";
}

// --- screenshots --------------------------------------------------------------

TEST_F(FormTest, ScreenshotShowsTheClientArea) {
  QTemporaryDir dir;
  const std::string path = dir.filePath("form.png").toStdString();
  EXPECT_AUTOMATION_ERROR(saveScreenshot(*form, path), errc::InvalidCall,
                          "cannot take a screenshot of frmTest: the window is hidden");
  form->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(widgetOf(*form)));
  saveScreenshot(*form, path);
  const QImage picture(QString::fromStdString(path));
  ASSERT_FALSE(picture.isNull());
  // The widget's size leaves out the window's frame, so equal sizes mean that no title bar or
  // border is in the picture.
  EXPECT_EQ(picture.size(), widgetOf(*form)->size());
  EXPECT_EQ(picture.pixelColor(widget("frmBack")->geometry().topLeft() + QPoint(2, 2)), QColor(0xFF, 0xC0, 0xC0));

  // A file that cannot be written is not the caller's mistake: its own number.
  const std::string nowhere = dir.filePath("missing/form.png").toStdString();
  EXPECT_AUTOMATION_ERROR(saveScreenshot(*form, nowhere), errc::PathFileAccess,
                          "cannot save the screenshot of frmTest to " + nowhere);
}

}  // namespace
}  // namespace halmoret::forms
