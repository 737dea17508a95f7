// Clicks and keys on the keyboard window, as a user gives them, and the
// events the window raises for them.

#include <gtest/gtest.h>

#include "forms_testing/scripted_input.h"
#include "window_fixture.h"

namespace halmoret::window {
namespace {

// Opens a keyboard window for each row of a table, gives one control a click or a key, and
// compares what the fixture's owner recorded with the row's list of events. Fixed rows cover
// single cases, and loops add the rules that hold for several controls across modes 0, 1, -1 and
// 2. The tests after the table cover what one input cannot show: a mode changed between two
// clicks, an event that must stay silent, and a window with no owner connected.
enum class Input { Click, KeyDown, KeyUp, KeyPress };

struct Row {
  // Becomes part of the GoogleTest name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  std::string name;
  bool scanning;
  std::int16_t mode;  // DirectedScanning
  std::string control;
  Input input;
  // Stays 0 in the click rows, where the test does not read it.
  std::int16_t key;
  // The complete list in the order raised; an empty one demands that nothing is raised.
  std::vector<std::string> events;
};

const std::string kTest = R"(Test(&i2 1, &s "όλοι μόνος πάντα άγγελος"))";
const std::string kTestActivate = R"(TestActivate(&i2 1, &s "όλοι μόνος πάντα άγγελος"))";
const std::string kPressed = "Pressed()";
const std::string kGoNext = "GoNextVK()";
std::string navigate(int code) { return "Navigate(&i2 " + std::to_string(code) + ")"; }

// A minus sign is not allowed in a GoogleTest parameter name, so -1 gives "Minus1" while 2 gives
// "2".
std::string modeName(std::int16_t mode) { return mode < 0 ? "Minus" + std::to_string(-mode) : std::to_string(mode); }

std::vector<Row> rows() {
  // KeyPress rows expect the events of both halves of a key stroke: Space on cmdNext in mode 1
  // gives Navigate and then GoNextVK, the latter being what KeyUp alone gives in the rows below.
  std::vector<Row> r = {
      {"ScanningKeyOneClickedUndirected", true, 0, "cmdAction1", Input::Click, 0, {kPressed, kTest}},
      {"ScanningKeyOneClickedDirected", true, 1, "cmdAction1", Input::Click, 0, {kTest}},
      {"ScanningKeyOneClickedModeMinus1", true, -1, "cmdAction1", Input::Click, 0, {kTest}},
      {"ScanningKeyOneClickedMode2", true, 2, "cmdAction1", Input::Click, 0, {kTest}},
      {"ScanningKeyOneByEnter", true, 0, "cmdAction1", Input::KeyPress, 13, {kPressed, kTest}},
      {"ScanningKeyOneBySpace", true, 0, "cmdAction1", Input::KeyPress, 32, {kPressed, kTest}},
      {"ActivateKeyOneClicked", false, 0, "cmdAction1", Input::Click, 0, {kTestActivate}},
      {"ActivateKeyOneClickedDirected", false, 1, "cmdAction1", Input::Click, 0, {kTestActivate}},
      {"ActivateKeyTwoClicked", false, 0, "cmdAction2", Input::Click, 0, {kPressed}},
      {"NextClickedUndirected", true, 0, "cmdNext", Input::Click, 0, {}},
      {"NextClickedDirected", true, 1, "cmdNext", Input::Click, 0, {}},
      {"EnterOnNextUndirected", true, 0, "cmdNext", Input::KeyPress, 13, {}},
      {"EnterOnNextDirected", true, 1, "cmdNext", Input::KeyPress, 13, {navigate(13)}},
      {"SpaceOnNextDirected", true, 1, "cmdNext", Input::KeyPress, 32, {navigate(32), kGoNext}},
      {"SpaceDownOnNextOnly", true, 0, "cmdNext", Input::KeyDown, 32, {}},
      {"OtherKeyUpOnNext", true, 0, "cmdNext", Input::KeyUp, 13, {}},
      {"SpaceUpOnKeyTwo", true, 0, "cmdAction2", Input::KeyUp, 32, {}},
      {"EnterOnKeyThreeUndirected", true, 0, "cmdAction3", Input::KeyPress, 13, {kPressed}},
      {"EnterOnKeyThreeDirected", true, 1, "cmdAction3", Input::KeyPress, 13, {navigate(13)}},
      {"KOnKeyTwoDirected", true, 1, "cmdAction2", Input::KeyPress, 75, {navigate(75)}},
      {"LetterLPassedOn", true, 1, "cmdAction4", Input::KeyDown, 76, {navigate(76)}},
      {"ArrowPassedOn", true, 1, "cmdAction4", Input::KeyDown, 40, {navigate(40)}},
      {"ActivateDirectedNavigates", false, 1, "cmdAction2", Input::KeyDown, 73, {navigate(73)}},
  };
  // Modes -1 and 2 pin down the exact comparisons: these clicks raise Pressed at 0 alone and the
  // key raises Navigate at 1 alone, so both of these modes expect neither.
  for (const std::int16_t mode : {0, 1, -1, 2}) {
    r.push_back({"SpaceUpOnNextMode" + modeName(mode), true, mode, "cmdNext", Input::KeyUp, 32, {kGoNext}});
    for (const char* control : {"cmdAction2", "cmdAction3", "cmdAction4", "Command1"}) {
      r.push_back({std::string(control) + "ClickedMode" + modeName(mode), true, mode, control, Input::Click, 0,
                   mode == 0 ? std::vector<std::string>{kPressed} : std::vector<std::string>{}});
    }
    for (const char* control : {"cmdAction1", "cmdAction2", "cmdAction3", "cmdAction4", "cmdNext", "Command1"}) {
      // Scanning is on in these rows; ActivateDirectedNavigates above covers the same key with it
      // off.
      r.push_back({std::string(control) + "KeyDownIMode" + modeName(mode), true, mode, control, Input::KeyDown, 73,
                   mode == 1 ? std::vector<std::string>{navigate(73)} : std::vector<std::string>{}});
    }
  }
  return r;
}

class InputTable : public WindowTest, public ::testing::WithParamInterface<Row> {};

TEST_P(InputTable, RaisesTheEventsOfItsRule) {
  const Row& row = GetParam();
  // The mode has to be in place before the input, since the events depend on it.
  open(automation::toBool16(row.scanning), row.mode);
  forms::Form& form = window->form();
  switch (row.input) {
    case Input::Click: forms::click(form, row.control); break;
    case Input::KeyDown: forms::keyDown(form, row.control, row.key); break;
    case Input::KeyUp: forms::keyUp(form, row.control, row.key); break;
    case Input::KeyPress: forms::pressKey(form, row.control, row.key); break;
  }
  // Comparing whole vectors also catches an extra event, a repeated one or a wrong order.
  EXPECT_EQ(owner.events, row.events);
  EXPECT_TRUE(reported.entries().empty());
}

INSTANTIATE_TEST_SUITE_P(Window, InputTable, ::testing::ValuesIn(rows()),
                         [](const auto& info) { return info.param.name; });

// The first click, in mode 1, must add nothing and the second, in mode 0, one Pressed. A mode
// remembered from open() would leave the list empty.
TEST_F(WindowTest, ModeIsReadAtTheMomentOfInput) {
  open(automation::True, 1);
  forms::click(window->form(), "cmdAction2");
  window->setDirectedScanning(0);
  forms::click(window->form(), "cmdAction2");
  EXPECT_EQ(owner.events, std::vector<std::string>{kPressed});
}

// Clicks and Space strokes go to all six buttons in one window, so events build up across controls
// before the check.
TEST_F(WindowTest, ResetIsNeverRaised) {
  open(automation::True, 0);
  for (const char* control : {"cmdAction1", "cmdAction2", "cmdAction3", "cmdAction4", "cmdNext", "Command1"}) {
    forms::click(window->form(), control);
    forms::pressKey(window->form(), control, 32);
  }
  for (const std::string& e : owner.events) EXPECT_NE(e, "Reset()");
}

// With an owner connected, these two inputs in mode 0 would raise Pressed, Test and GoNextVK, as
// the table shows. Here they must also leave no error reported.
TEST_F(WindowTest, WithoutAnOwnerInputDoesNothing) {
  window->events().connect(nullptr);
  open(automation::True, 0);
  forms::click(window->form(), "cmdAction1");
  forms::keyUp(window->form(), "cmdNext", 32);
  EXPECT_TRUE(owner.events.empty());
  EXPECT_TRUE(reported.entries().empty());
}

}  // namespace
}  // namespace halmoret::window
