// The interactive host's scanner, as rows of "mode + switch inputs → what the
// keyboard shows and what each press does", and the words it shows for what
// its components heard.

#include <gtest/gtest.h>

#include <sstream>

#include "refhost/scan_plan.h"

namespace halmoret::refhost {
namespace {

// Inputs: 't' a timer tick, 'p' a press of the switch. Each input leaves one
// word in the trace: after a tick the highlight ("g1" group 1, "i3" item 3,
// "-" none), after a press its effect ("ignored", "select", "enter" followed
// by the highlight it shows at once).
std::string trace(ScanMode mode, std::string_view inputs) {
  ScanPlan plan(mode);
  auto shown = [](std::optional<ScanStep> s) {
    if (!s) return std::string("-");
    return (s->type == 1 ? "g" : "i") + std::to_string(s->id);
  };
  std::ostringstream out;
  for (char input : inputs) {
    if (out.tellp() > 0) out << ' ';
    if (input == 't') {
      const std::optional<ScanStep> step = plan.tick();
      EXPECT_EQ(step, plan.highlighted());
      out << shown(step);
      continue;
    }
    switch (plan.press()) {
      case PressEffect::Ignored: out << "ignored"; break;
      case PressEffect::Select: out << "select"; break;
      case PressEffect::EnterGroup: out << "enter>" << shown(plan.highlighted()); break;
    }
  }
  return out.str();
}

struct Row {
  const char* name;
  ScanMode mode;
  const char* inputs;
  const char* expected;
};

const Row rows[] = {
    {"item_mode_cycles_the_four_keys", ScanMode::Item, "tttttt", "i1 i2 i3 i4 i1 i2"},
    {"item_press_selects_then_round_restarts", ScanMode::Item, "tttptt", "i1 i2 i3 select i1 i2"},
    {"item_press_before_any_highlight_reaches_no_key", ScanMode::Item, "pt", "ignored i1"},
    {"group_mode_shows_the_group_until_a_press", ScanMode::Group, "ttt", "g1 g1 g1"},
    {"group_press_enters_the_group_at_its_first_key", ScanMode::Group, "tpttt", "g1 enter>i1 i2 i3 i4"},
    {"group_press_on_a_key_selects_it_and_goes_back_to_groups", ScanMode::Group, "tptpt",
     "g1 enter>i1 i2 select g1"},
    {"group_round_without_a_press_goes_back_to_groups", ScanMode::Group, "tpttttt", "g1 enter>i1 i2 i3 i4 g1 g1"},
    {"group_press_after_a_round_enters_the_group_again", ScanMode::Group, "tpttttpt",
     "g1 enter>i1 i2 i3 i4 g1 enter>i1 i2"},
    {"group_press_on_the_last_key_selects_it", ScanMode::Group, "tptttpt", "g1 enter>i1 i2 i3 i4 select g1"},
    {"group_press_before_any_highlight_reaches_no_key", ScanMode::Group, "pt", "ignored g1"},
    {"a_press_right_after_entering_selects_the_first_key", ScanMode::Group, "tppt", "g1 enter>i1 select g1"},
    {"a_second_press_before_the_tick_selects_the_key_still_shown", ScanMode::Group, "tptppt",
     "g1 enter>i1 i2 select select g1"},
    {"directed_mode_has_no_scanner_and_every_press_reaches_the_keyboard", ScanMode::Directed, "tpt", "- select -"},
    {"activate_mode_likewise", ScanMode::Activate, "pt", "select -"},
};

class ScanPlanRows : public testing::TestWithParam<Row> {};

TEST_P(ScanPlanRows, Trace) { EXPECT_EQ(trace(GetParam().mode, GetParam().inputs), GetParam().expected); }

INSTANTIATE_TEST_SUITE_P(ScanPlan, ScanPlanRows, testing::ValuesIn(rows),
                         [](const testing::TestParamInfo<Row>& info) { return std::string(info.param.name); });

TEST(ScanPlan, WordsForWhatTheHostHeard) {
  const HostCall pressed{"Wexmoor.clsWexmoor", "VKPressed", {"{id}"}, ""};
  EXPECT_EQ(inWords(pressed, ScanStep{3, 0}), "selected item 3");
  EXPECT_EQ(inWords(pressed, ScanStep{1, 1}), "a key was pressed while group 1 was highlighted");
  EXPECT_EQ(inWords(pressed, std::nullopt), "a key was pressed");
  EXPECT_EQ(inWords({"Wexmoor.clsWexmoor", "VKGoNext", {"{id}"}, ""}, std::nullopt), "next keyboard requested");
  EXPECT_EQ(inWords({"Wexmoor.clsWexmoor", "VKInit", {"1.2.3.4. ", "{id}"}, ""}, std::nullopt), "keyboard registered");
  EXPECT_EQ(inWords({"Interface.Sentence", "Communicate", {"όλοι", "{id}"}, ""}, std::nullopt), "sentence: όλοι");
}

}  // namespace
}  // namespace halmoret::refhost
