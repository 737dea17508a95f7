// The host kit's scanner on a virtual clock: rows of "settings + switch
// events at given moments -> what the host is told to show and select, and
// when". A host's timer is simulated by calling advance() exactly when the
// scanner asks; nothing waits real time.

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <halmoret/automation/error.h>
#include <halmoret/automation/halmoret_c.h>
#include <halmoret/core/scan_vocabulary.h>
#include <halmoret/hostkit/scanner.h>
#include <halmoret/hostkit/scanner_c.h>

namespace halmoret::hostkit {
namespace {

// Plays written switch events against a Scanner on a virtual clock and compares everything it
// reports with one expected line of text. trace() parses the inputs, calls advance() at each
// moment the scanner asks for, and passes every output through words(), which uses word() to name
// a key or group. Two tables of rows go through this path, one for the basic modes and one for the
// scan patterns. The remaining tests call the scanner directly for refused settings, stopping,
// late releases and copying, and then repeat the essentials through the C interface.
std::string word(const ScanStep& step) {
  if (step == ScanStep{core::scan::NoKey, core::scan::Item}) return "clear";
  return (step.nType == core::scan::Group ? "g" : "i") + std::to_string(step.ID);
}

// "1200 i2", "1500 select i2", "1300 group>i1", "2405 select i2 (back)".
std::string words(Millis now, const ScanOutput& out) {
  std::string text = std::to_string(now) + " ";
  switch (out.event) {
    // An empty text makes note() drop the output, so calls that change nothing leave no trace in
    // the expected strings.
    case ScanEvent::None: return {};
    case ScanEvent::Shown:
    // A stop also carries something to show, the step with no key, which word() writes as "clear".
    case ScanEvent::Stopped: return text + word(*out.show);
    case ScanEvent::GroupChosen: return text + "group>" + word(*out.show);
    case ScanEvent::Resumed: return text + "resume>" + word(*out.show);
    // A selection carries something to show only when the highlight had already moved on and the
    // selected key has to be put back on the screen; that is the "(back)" in the rows.
    case ScanEvent::Selected: return text + "select " + word(*out.select) + (out.show ? " (back)" : "");
    case ScanEvent::Repeat: return text + "repeat";
    case ScanEvent::TooSoon: return text + "too-soon";
    case ScanEvent::NothingShown: return text + "nothing";
    case ScanEvent::TooShort: return text + "too-short";
    case ScanEvent::BackedOut: return text + "back>" + word(*out.show);
    case ScanEvent::Backtrack: return text + "backtrack>" + word(*out.show);
    case ScanEvent::Paused: return text + "pause";
  }
  // Reached only by a value that no case names. Without a default label the compiler can warn when
  // a new event is missing from the switch.
  return text + "?";
}

// Inputs, comma-separated: "T d" / "T u" the select switch down / up at T,
// "T D" / "T U" the move switch, "T i=N" a new interval; "@N" after an event
// hands it to the scanner only at N (the host was busy), after the steps due
// by then. The scanner starts at 0 and runs until `end`.
std::string trace(const ScanSettings& settings, const std::string& inputs, Millis end) {
  Scanner scanner(settings);
  std::vector<std::string> out;
  auto note = [&](Millis now, const ScanOutput& o) {
    if (std::string w = words(now, o); !w.empty()) out.push_back(w);
  };
  // The start is reported like any other step, which is why the expected lines begin with "0 i1"
  // or "0 g1".
  note(0, scanner.start(0));
  // A scanner that asks again for a moment it was just called at and did
  // nothing there would loop for ever: the trace stops at once, saying where.
  std::optional<Millis> stuckAt;
  // Stands in for the host's timer up to and including t. Because the bound is inclusive, a step
  // due at the same moment as an input runs first: with "2400 d" the trace shows "2400 i3" and
  // only then the selection.
  auto runUntil = [&](Millis t) {
    std::optional<Millis> last;
    bool changed = true;
    while (const std::optional<Millis> next = scanner.nextCall()) {
      if (*next > t || stuckAt) break;
      // Asking for the same moment twice is allowed as long as the call before it reported
      // something. It counts as stuck only if the time did not advance and the last call did
      // nothing, since then no later call could differ.
      if (last && *next <= *last && !changed) {
        stuckAt = *next;
        break;
      }
      const ScanOutput o = scanner.advance(*next);
      changed = o.event != ScanEvent::None;
      last = *next;
      note(*next, o);
    }
  };
  std::istringstream in(inputs);
  for (std::string item; std::getline(in, item, ',');) {
    std::istringstream fields(item);
    Millis at = 0;
    std::string what, lag;
    fields >> at >> what >> lag;
    // Without "@N" the event is handled at its own moment. In "2398 d @2405" the step due at 2400
    // runs first, then the scanner is told at 2405 of a press made at 2398, and it must still
    // select the key of 2398.
    const Millis now = lag.empty() ? at : std::stoll(lag.substr(1));
    runUntil(now);
    if (stuckAt) break;
    if (what.starts_with("i=")) {
      // Applied after the steps due by then. With "1300 i=600" the key shown at 1200 gives way at
      // 1200 + 600 = 1800, not 600 ms after the change.
      scanner.setInterval(std::stoll(what.substr(2)));
      continue;
    }
    // Lower case is the select switch, and every other letter falls to the move switch, so a
    // mistyped letter becomes a release of the move switch instead of an error.
    const SwitchRole role = (what == "d" || what == "u") ? SwitchRole::Select : SwitchRole::Move;
    note(now, what == "d" || what == "D" ? scanner.switchDown(role, at, now) : scanner.switchUp(role, at, now));
  }
  // Runs the steps that fall due after the last input. A step exactly at the end still appears, as
  // "6000 i2" does in the first row.
  runUntil(end);
  std::string joined;
  for (const std::string& w : out) joined += (joined.empty() ? "" : ", ") + w;
  // The failure names the moment, and the suffix makes the comparison fail too, so the output up
  // to the trouble is printed with it.
  if (stuckAt) {
    ADD_FAILURE() << "the scanner asks for a call at " << *stuckAt << " again and again and does nothing there";
    joined += ", stuck at " + std::to_string(*stuckAt);
  }
  return joined;
}

// One case of a table: the settings to change, the inputs in the notation of trace(), the moment
// to stop at and the whole expected output.
struct Row {
  // Becomes part of the test's name through rowName, so it may hold only letters, digits and
  // underscores and must be unique within its table.
  const char* name;
  // Changes a ScanSettings that already holds the defaults, so a row states only what differs from
  // them.
  std::function<void(ScanSettings&)> set;
  const char* inputs;
  // Has to lie late enough for the step the row is about. A row that expects nothing more to
  // happen needs a moment well past the next possible step, such as the 9000 used for step
  // scanning.
  Millis end;
  const char* expected;
};

// Leaves the defaults alone: one key after another, 1200 ms each, over four keys.
void item(ScanSettings&) {}
void rowColumn(ScanSettings& s) { s.mode = ScanMode::RowColumn; }
// Here only the move switch changes the highlight, so these traces have no steps between the
// inputs.
void step(ScanSettings& s) { s.mode = ScanMode::Step; }

// Most times follow from one rule: after a counted press the next step comes a whole interval
// after the release. "1500 d, 1600 u" gives 1600 + 1200 = 2800, and a delay of 2000 after
// selection makes it 4800. A press that does not count only pauses the step: down at 1500 and up
// at 1900 under a hold of 500 leaves the 900 ms the step still had, so the next key comes at 2800.
// Just after a step the choice depends on the age of the new key: at 2 ms the previous key is
// taken, at 25 ms nothing, at 300 ms the new one.
const Row rows[] = {
    // Item scanning and the moment of the press.
    {"item_steps_over_the_four_keys", item, "", 6000, "0 i1, 1200 i2, 2400 i3, 3600 i4, 4800 i1, 6000 i2"},
    {"a_press_selects_the_key_on_screen_and_the_round_restarts_a_whole_interval_after_the_release", item,
     "1500 d, 1600 u", 4000, "0 i1, 1200 i2, 1500 select i2, 2800 i1, 4000 i2"},
    {"edge_2ms_before_a_step_selects_the_key_then_on_screen", item, "2398 d, 2450 u", 3700,
     "0 i1, 1200 i2, 2398 select i2, 3650 i1"},
    {"edge_2ms_before_a_step_handed_over_after_the_step_still_selects_the_earlier_key", item, "2398 d @2405, 2450 u",
     3700, "0 i1, 1200 i2, 2400 i3, 2405 select i2 (back), 3650 i1"},
    {"edge_at_the_step_the_new_key_has_not_been_seen_the_one_before_is_selected", item, "2400 d, 2450 u", 3700,
     "0 i1, 1200 i2, 2400 i3, 2400 select i2 (back), 3650 i1"},
    {"edge_2ms_after_the_step_the_key_still_on_the_screen_is_selected", item, "2402 d, 2450 u", 3700,
     "0 i1, 1200 i2, 2400 i3, 2402 select i2 (back), 3650 i1"},
    {"edge_25ms_after_the_step_the_new_key_was_on_screen_too_briefly_to_be_chosen", item, "2425 d, 2450 u", 3700,
     "0 i1, 1200 i2, 2400 i3, 2425 too-soon, 3625 i4"},
    {"edge_once_on_screen_for_the_ignore_repeat_time_the_new_key_is_selected", item, "2700 d, 2750 u", 4000,
     "0 i1, 1200 i2, 2400 i3, 2700 select i3, 3950 i1"},
    {"the_moment_of_the_press_counts_not_the_moment_it_is_handled", item, "1100 d @1300, 1350 u", 2600,
     "0 i1, 1200 i2, 1300 select i1 (back), 2550 i1"},
    // Bounces and repeats.
    {"bounce_10ms_is_ignored", item, "1500 d, 1505 u, 1510 d, 1515 u", 2800,
     "0 i1, 1200 i2, 1500 select i2, 1510 repeat, 2705 i1"},
    {"bounce_30ms_is_ignored", item, "1500 d, 1510 u, 1530 d, 1540 u", 2800,
     "0 i1, 1200 i2, 1500 select i2, 1530 repeat, 2710 i1"},
    {"bounce_100ms_is_ignored", item, "1500 d, 1550 u, 1600 d, 1650 u", 2800,
     "0 i1, 1200 i2, 1500 select i2, 1600 repeat, 2750 i1"},
    {"a_press_after_the_ignore_repeat_time_counts_again", item, "1500 d, 1550 u, 1850 d, 1900 u", 3200,
     "0 i1, 1200 i2, 1500 select i2, 1850 select i2, 3100 i1"},
    {"without_ignore_repeat_a_bounce_selects_again", [](ScanSettings& s) { s.ignoreRepeatMs = 0; },
     "1500 d, 1510 u, 1530 d, 1540 u", 2800, "0 i1, 1200 i2, 1500 select i2, 1530 select i2, 2740 i1"},
    // Holding the switch.
    {"held_3s_without_hold_duration_selects_once_and_the_highlight_stays", item,
     "1500 d, 2160 d, 2190 d, 4500 u", 5800, "0 i1, 1200 i2, 1500 select i2, 5700 i1"},
    {"hold_duration_a_press_counts_once_held_that_long", [](ScanSettings& s) { s.holdMs = 500; },
     "1500 d, 2100 u", 3400, "0 i1, 1200 i2, 2000 select i2, 3300 i1"},
    {"hold_duration_a_shorter_press_does_nothing_and_the_step_gets_the_rest_of_its_time",
     [](ScanSettings& s) { s.holdMs = 500; }, "1500 d, 1900 u", 4000,
     "0 i1, 1200 i2, 1900 too-short, 2800 i3, 4000 i4"},
    {"hold_duration_the_key_shown_at_the_down_is_selected", [](ScanSettings& s) { s.holdMs = 500; },
     "1100 d, 1700 u", 3000, "0 i1, 1600 select i1, 2900 i1"},
    // Settings.
    {"first_item_pause_lengthens_the_first_step_of_each_round",
     [](ScanSettings& s) { s.firstItemPauseMs = 1000; }, "", 8000,
     "0 i1, 2200 i2, 3400 i3, 4600 i4, 5800 i1, 8000 i2"},
    {"restart_at_selected_shows_the_selected_key_again", [](ScanSettings& s) { s.restart = RestartAt::Selected; },
     "1500 d, 1600 u", 4000, "0 i1, 1200 i2, 1500 select i2, 2800 i2, 4000 i3"},
    {"delay_after_selection_is_added_to_the_next_step",
     [](ScanSettings& s) { s.delayAfterSelectionMs = 2000; }, "1500 d, 1600 u", 5000,
     "0 i1, 1200 i2, 1500 select i2, 4800 i1"},
    {"a_new_interval_ends_the_step_on_screen_that_long_after_it_was_shown", item, "1300 i=600", 2500,
     "0 i1, 1200 i2, 1800 i3, 2400 i4"},
    {"loops_then_stop_then_a_press_resumes_without_selecting", [](ScanSettings& s) { s.loops = 1; },
     "9000 d, 9100 u, 9500 d, 9550 u", 10800,
     "0 i1, 1200 i2, 2400 i3, 3600 i4, 4800 clear, 9000 resume>i1, 9500 select i1, 10750 i1"},
    {"loops_count_rounds_without_a_press", [](ScanSettings& s) { s.loops = 2; }, "1500 d, 1550 u", 12400,
     "0 i1, 1200 i2, 1500 select i2, 2750 i1, 3950 i2, 5150 i3, 6350 i4, 7550 i1, 8750 i2, 9950 i3, 11150 i4, "
     "12350 clear"},
    {"loops_0_never_stops", [](ScanSettings& s) { s.loops = 0; s.intervalMs = 1000; }, "", 9000,
     "0 i1, 1000 i2, 2000 i3, 3000 i4, 4000 i1, 5000 i2, 6000 i3, 7000 i4, 8000 i1, 9000 i2"},
    {"the_move_switch_does_nothing_in_auto_scan", item, "1500 D, 1600 U", 2400, "0 i1, 1200 i2, 2400 i3"},
    // Row-column.
    {"row_column_shows_the_group_until_the_loops_end", rowColumn, "", 6000,
     "0 g1, 1200 g1, 2400 g1, 3600 g1, 4800 clear"},
    {"row_column_a_press_chooses_the_group_and_its_first_key_is_shown_at_once", rowColumn, "1500 d, 1550 u", 4000,
     "0 g1, 1200 g1, 1500 group>i1, 2750 i2, 3950 i3"},
    {"row_column_a_bounce_after_choosing_the_group_selects_nothing", rowColumn,
     "1500 d, 1510 u, 1530 d, 1540 u", 2800, "0 g1, 1200 g1, 1500 group>i1, 1530 repeat, 2710 i2"},
    {"row_column_even_without_ignore_repeat_a_second_press_cannot_select_a_key_not_yet_seen",
     [](ScanSettings& s) { s.mode = ScanMode::RowColumn; s.ignoreRepeatMs = 50; }, "1300 d, 1310 u, 1370 d, 1380 u",
     2600, "0 g1, 1200 g1, 1300 group>i1, 1370 select i1, 2580 g1"},
    {"row_column_a_round_of_keys_without_a_press_goes_back_to_the_group", rowColumn, "1500 d, 1550 u", 7600,
     "0 g1, 1200 g1, 1500 group>i1, 2750 i2, 3950 i3, 5150 i4, 6350 g1, 7550 g1"},
    {"row_column_a_selection_goes_back_to_the_group", rowColumn, "1500 d, 1550 u, 3100 d, 3150 u", 4400,
     "0 g1, 1200 g1, 1500 group>i1, 2750 i2, 3100 select i2, 4350 g1"},
    {"row_column_restart_at_selected_stays_in_the_group",
     [](ScanSettings& s) { s.mode = ScanMode::RowColumn; s.restart = RestartAt::Selected; },
     "1500 d, 1550 u, 3100 d, 3150 u", 5600, "0 g1, 1200 g1, 1500 group>i1, 2750 i2, 3100 select i2, 4350 i2, 5550 i3"},
    // Step scanning with two switches.
    {"step_the_move_switch_steps_and_nothing_moves_by_itself", step, "500 D, 550 U, 1000 D, 1050 U", 9000,
     "0 i1, 500 i2, 1000 i3"},
    {"step_the_select_switch_selects_and_the_highlight_stays", step,
     "500 D, 550 U, 2000 d, 2050 u, 2500 D, 2550 U", 9000, "0 i1, 500 i2, 2000 select i2, 2500 i3"},
    {"step_a_bounce_of_the_move_switch_moves_once", step, "500 D, 510 U, 530 D, 540 U", 9000,
     "0 i1, 500 i2, 530 repeat"},
    {"step_selecting_a_key_moved_to_a_moment_ago_waits_for_the_ignore_repeat_time", step,
     "500 D, 550 U, 600 d, 650 u, 1000 d, 1050 u", 9000, "0 i1, 500 i2, 600 too-soon, 1000 select i2"},
    {"a_press_within_the_ignore_repeat_time_of_the_last_release_is_ignored", item,
     "1500 d, 2000 u, 2033 d, 2066 u, 2099 d, 2132 u", 3400, "0 i1, 1200 i2, 1500 select i2, 2033 repeat, 2099 repeat, 3200 i1"},
    {"step_the_move_switch_wraps_round", step, "500 D, 510 U, 1000 D, 1010 U, 1500 D, 1510 U, 2000 D, 2010 U", 9000,
     "0 i1, 500 i2, 1000 i3, 1500 i4, 2000 i1"},
    // What a changed comparison or a lost reset would break.
    {"a_held_press_handed_over_late_within_its_step_counts_by_its_own_moment",
     [](ScanSettings& s) { s.holdMs = 500; }, "1500 d @1600, 2100 u", 3400, "0 i1, 1200 i2, 2000 select i2, 3300 i1"},
    {"a_press_handed_over_late_within_its_step_is_too_soon_by_its_own_moment", item, "1250 d @1550, 1600 u", 3000,
     "0 i1, 1200 i2, 1550 too-soon, 2750 i3"},
    {"step_two_switches_held_the_earliest_hold_counts_first", [](ScanSettings& s) { s.mode = ScanMode::Step; s.holdMs = 500; },
     "500 D, 700 d, 1100 U, 1300 u", 3000, "0 i1, 1000 i2, 1200 select i1 (back)"},
    {"loops_an_accepted_press_in_a_later_round_starts_the_count_again", [](ScanSettings& s) { s.loops = 2; },
     "6300 d, 6350 u", 17200,
     "0 i1, 1200 i2, 2400 i3, 3600 i4, 4800 i1, 6000 i2, 6300 select i2, 7550 i1, 8750 i2, 9950 i3, 11150 i4, "
     "12350 i1, 13550 i2, 14750 i3, 15950 i4, 17150 clear"},
    {"row_column_the_delay_after_selection_is_not_added_after_choosing_a_group",
     [](ScanSettings& s) { s.mode = ScanMode::RowColumn; s.delayAfterSelectionMs = 2000; },
     "1500 d, 1550 u, 3100 d, 3150 u", 6400, "0 g1, 1200 g1, 1500 group>i1, 2750 i2, 3100 select i2, 6350 g1"},
    {"a_repeat_still_held_when_the_next_step_comes_does_not_stop_the_scan",
     [](ScanSettings& s) { s.ignoreRepeatMs = 2000; }, "1900 d, 1950 u, 3100 d, 3200 u", 4400,
     "0 i1, 1200 i2, 1900 select i2, 3100 repeat, 3150 i1, 4350 i2"},
    {"the_too_soon_guard_is_at_most_half_the_interval", [](ScanSettings& s) { s.intervalMs = 400; }, "650 d, 700 u",
     1200, "0 i1, 400 i2, 650 select i2, 1100 i1"},
};

// The step time runs from the moment the switch goes down: held from 1000, the second key comes at
// 2200, and the release at 3000 selects it and restarts the round at once.
void inverse(ScanSettings& s) { s.pattern = ScanPattern::Inverse; }
// Steps take 400 ms until a press turns the scan round. Pressed at 1300 on key 4 and released at
// 1350, it goes back at the slow interval: key 3 at 2550 and key 2 at 3750. With two items gone
// back and no second press, the fast scan starts over at 4950.
void overscan(ScanSettings& s) { s.pattern = ScanPattern::Overscan; }
// Nothing moves until the move switch is pressed, and a second press of it pauses the scan where
// it is. After a selection the highlight returns to the first key and waits there.
void twoSwitch(ScanSettings& s) { s.pattern = ScanPattern::TwoSwitch; }
// Sets the mode as well, because a back-out time has no effect in item scanning, as the last row
// shows. A row can call this and then add a hold time of its own.
void backOut(ScanSettings& s) {
  s.mode = ScanMode::RowColumn;
  s.backOutMs = 1500;
}

// The back-out rows show why a press inside a group cannot count when it goes down: until the
// release it may still become a back-out. Down at 3100 and up at 3200 selects at 3200, while down
// at 2000 and held on goes back at 2000 + 1500 = 3500. Choosing the group itself is not delayed:
// that press counts at 1500, the moment it goes down. With a hold of 500 as well, a press of 200
// ms in the group is too short and selects nothing.
const Row patternRows[] = {
    // Inverse: held, the highlight moves; the release selects.
    {"inverse_nothing_moves_until_the_switch_is_held", inverse, "", 5000, "0 i1"},
    {"inverse_the_highlight_moves_while_held_and_the_release_selects", inverse, "1000 d, 3000 u", 6000,
     "0 i1, 2200 i2, 3000 select i2, 3000 i1"},
    {"inverse_a_short_press_selects_the_item_on_screen", inverse, "1000 d, 1100 u", 3000,
     "0 i1, 1100 select i1, 1100 i1"},
    {"inverse_a_release_just_after_a_step_selects_the_item_the_screen_still_showed", inverse, "1000 d, 2210 u", 3000,
     "0 i1, 2200 i2, 2210 select i1 (back), 2210 i1"},
    {"inverse_a_release_on_an_item_just_shown_is_too_soon", inverse, "1000 d, 2300 u", 6000,
     "0 i1, 2200 i2, 2300 too-soon"},
    {"inverse_hold_a_shorter_press_does_nothing_a_longer_one_moves_from_when_it_counts",
     [](ScanSettings& s) { s.pattern = ScanPattern::Inverse; s.holdMs = 500; }, "1000 d, 1300 u, 2000 d, 4000 u", 6000,
     "0 i1, 1300 too-short, 3700 i2, 4000 select i2, 4000 i1"},
    {"inverse_a_tremor_after_the_release_is_ignored", inverse, "1000 d, 2500 u, 2600 d, 2650 u", 6000,
     "0 i1, 2200 i2, 2500 select i2, 2500 i1, 2600 repeat"},
    {"inverse_held_past_the_loops_stops_and_a_press_resumes", [](ScanSettings& s) { s.pattern = ScanPattern::Inverse; s.loops = 1; },
     "1000 d, 7000 u, 8000 d, 8100 u", 9000, "0 i1, 2200 i2, 3400 i3, 4600 i4, 5800 clear, 8000 resume>i1"},
    {"inverse_delay_after_selection_holds_the_selected_item", [](ScanSettings& s) { s.pattern = ScanPattern::Inverse; s.delayAfterSelectionMs = 700; },
     "1000 d, 3000 u", 6000, "0 i1, 2200 i2, 3000 select i2, 3700 i1"},
    {"inverse_row_column_the_release_chooses_the_group_then_a_key", [](ScanSettings& s) { s.pattern = ScanPattern::Inverse; s.mode = ScanMode::RowColumn; },
     "1000 d, 1500 u, 2000 d, 3500 u", 6000, "0 g1, 1500 group>i1, 3200 i2, 3500 select i2, 3500 g1"},
    // Overscan: fast; a press goes back slowly; a second selects.
    {"overscan_a_press_steps_back_slowly_and_a_second_selects", overscan, "1300 d, 1350 u, 2900 d, 2950 u", 3800,
     "0 i1, 400 i2, 800 i3, 1200 i4, 1300 backtrack>i4, 2550 i3, 2900 select i3, 3350 i1, 3750 i2"},
    {"overscan_without_a_second_press_the_fast_scan_goes_on_after_the_first", overscan, "1300 d, 1350 u", 5800,
     "0 i1, 400 i2, 800 i3, 1200 i4, 1300 backtrack>i4, 2550 i3, 3750 i2, 4950 i1, 5350 i2, 5750 i3"},
    {"overscan_backtrack_sets_how_many_items_back", [](ScanSettings& s) { s.pattern = ScanPattern::Overscan; s.backtrackItems = 1; },
     "1300 d, 1350 u", 4000, "0 i1, 400 i2, 800 i3, 1200 i4, 1300 backtrack>i4, 2550 i3, 3750 i1"},
    {"overscan_a_bounce_of_the_first_press_does_not_select", overscan, "1300 d, 1310 u, 1330 d, 1340 u", 2600,
     "0 i1, 400 i2, 800 i3, 1200 i4, 1300 backtrack>i4, 1330 repeat, 2510 i3"},
    {"overscan_the_second_press_too_soon_after_a_step_back_is_ignored", overscan, "1300 d, 1350 u, 2600 d, 2650 u", 4000,
     "0 i1, 400 i2, 800 i3, 1200 i4, 1300 backtrack>i4, 2550 i3, 2600 too-soon, 3800 i2"},
    {"overscan_with_hold_the_first_press_counts_once_held", [](ScanSettings& s) { s.pattern = ScanPattern::Overscan; s.holdMs = 300; },
     "1300 d, 1700 u", 3000, "0 i1, 400 i2, 800 i3, 1200 i4, 1600 backtrack>i4, 2900 i3"},
    // Two switches: Move starts and stops, Select selects.
    {"two_switch_waits_for_the_move_switch_then_scans_until_it_stops_it", twoSwitch, "1000 D, 1050 U, 3000 D, 3050 U",
     8000, "0 i1, 1000 resume>i1, 2250 i2, 3000 pause"},
    {"two_switch_a_selection_stops_the_scan_on_the_restart_item", twoSwitch, "1000 D, 1050 U, 2600 d, 2650 u", 8000,
     "0 i1, 1000 resume>i1, 2250 i2, 2600 select i2, 3850 i1"},
    {"two_switch_a_bounce_of_the_move_switch_does_not_stop_it", twoSwitch, "1000 D, 1010 U, 1030 D, 1040 U", 2300,
     "0 i1, 1000 resume>i1, 1030 repeat, 2210 i2"},
    {"two_switch_the_loops_stop_a_scan_nobody_stops", [](ScanSettings& s) { s.pattern = ScanPattern::TwoSwitch; s.loops = 1; },
     "1000 D, 1050 U", 8000, "0 i1, 1000 resume>i1, 2250 i2, 3450 i3, 4650 i4, 5850 clear"},
    // Back-out: a long hold in a group goes back to the groups.
    {"back_out_a_long_hold_in_a_group_goes_back_to_the_groups", backOut, "1500 d, 1550 u, 2000 d, 3600 u", 5000,
     "0 g1, 1200 g1, 1500 group>i1, 3500 back>g1, 4800 g1"},
    {"back_out_a_shorter_press_in_the_group_selects_at_its_release_by_its_own_moment", backOut,
     "1500 d, 1550 u, 3100 d, 3200 u", 4400, "0 g1, 1200 g1, 1500 group>i1, 2750 i2, 3200 select i2, 4400 g1"},
    {"back_out_with_hold_a_press_shorter_than_the_hold_is_too_short",
     [](ScanSettings& s) { backOut(s); s.holdMs = 500; }, "1500 d, 2100 u, 3000 d, 3200 u", 3600,
     "0 g1, 1200 g1, 2000 group>i1, 3200 too-short, 3500 i2"},
    {"back_out_a_bounce_after_backing_out_is_ignored", backOut, "1500 d, 1550 u, 2000 d, 3600 u, 3610 d, 3620 u", 5000,
     "0 g1, 1200 g1, 1500 group>i1, 3500 back>g1, 3610 repeat, 4800 g1"},
    {"back_out_does_nothing_in_item_scanning", [](ScanSettings& s) { s.backOutMs = 1500; }, "1500 d, 3500 u", 4800,
     "0 i1, 1200 i2, 1500 select i2, 4700 i1"},
};

class ScannerRows : public testing::TestWithParam<Row> {};

TEST_P(ScannerRows, Trace) {
  ScanSettings settings;
  // The settings are made anew for each row, so no change carries over from one row to the next.
  GetParam().set(settings);
  EXPECT_EQ(trace(settings, GetParam().inputs, GetParam().end), GetParam().expected);
}

std::string rowName(const testing::TestParamInfo<Row>& info) { return info.param.name; }
// Both tables run through the same test body; the prefixes Scanner and Patterns keep their tests
// apart in the names.
INSTANTIATE_TEST_SUITE_P(Scanner, ScannerRows, testing::ValuesIn(rows), rowName);
INSTANTIATE_TEST_SUITE_P(Patterns, ScannerRows, testing::ValuesIn(patternRows), rowName);

TEST(Scanner, SettingsOutOfRangeAreRefusedByName) {
  // Most rows go just past a limit and expect the exact text, with the setting's name, the value
  // and the range. In the last three each value is within its own range and only the combination
  // is refused. A back-out equal to the hold is among them, so the back-out must be strictly
  // longer.
  const std::pair<std::function<void(ScanSettings&)>, const char*> rows[] = {
      {[](ScanSettings& s) { s.intervalMs = 99; }, "interval 99 is out of range (100 to 60000)"},
      {[](ScanSettings& s) { s.intervalMs = 60001; }, "interval 60001 is out of range (100 to 60000)"},
      {[](ScanSettings& s) { s.firstItemPauseMs = -1; }, "first-item-pause -1 is out of range (0 to 60000)"},
      {[](ScanSettings& s) { s.loops = -1; }, "loops -1 is out of range (0 to 1000)"},
      {[](ScanSettings& s) { s.ignoreRepeatMs = 5001; }, "ignore-repeat 5001 is out of range (0 to 5000)"},
      {[](ScanSettings& s) { s.holdMs = -5; }, "hold -5 is out of range (0 to 10000)"},
      {[](ScanSettings& s) { s.delayAfterSelectionMs = 60001; },
       "delay-after-selection 60001 is out of range (0 to 60000)"},
      {[](ScanSettings& s) { s.mode = static_cast<ScanMode>(7); }, "mode 7 is out of range (0 to 2)"},
      {[](ScanSettings& s) { s.pattern = static_cast<ScanPattern>(4); }, "pattern 4 is out of range (0 to 3)"},
      {[](ScanSettings& s) { s.overscanIntervalMs = 99; }, "overscan-interval 99 is out of range (100 to 60000)"},
      {[](ScanSettings& s) { s.backtrackItems = 0; }, "backtrack 0 is out of range (1 to 10)"},
      {[](ScanSettings& s) { s.backOutMs = 10001; }, "back-out 10001 is out of range (0 to 10000)"},
      {[](ScanSettings& s) { s.backOutMs = 500; s.holdMs = 500; }, "back-out 500 is not longer than hold 500"},
      {[](ScanSettings& s) { s.backOutMs = 2000; s.pattern = ScanPattern::Inverse; },
       "back-out: inverse scanning holds the switch to move"},
      {[](ScanSettings& s) { s.mode = ScanMode::Step; s.pattern = ScanPattern::TwoSwitch; },
       "pattern: step scanning takes only the auto pattern"},
  };
  for (const auto& [set, message] : rows) {
    // Fresh defaults for each row: a bad value left from the row before would be reported in place
    // of the one under test.
    ScanSettings settings;
    set(settings);
    try {
      Scanner scanner(settings);
      // Reached only if the constructor did not throw, so a setting wrongly accepted fails here by
      // name.
      ADD_FAILURE() << "accepted: " << message;
    } catch (const automation::Error& e) {
      EXPECT_EQ(e.number(), automation::errc::InvalidCall);
      EXPECT_EQ(e.description(), message);
    }
  }
  Scanner scanner({});
  EXPECT_THROW(scanner.setInterval(50), automation::Error);
  // The refusal must come before the new value is stored; otherwise the scanner would go on at a
  // speed it has just rejected.
  EXPECT_EQ(scanner.settings().intervalMs, DefaultIntervalMs) << "a refused speed leaves the old one";
}

TEST(Scanner, StoppedByTheHostItWantsNoCallAndIgnoresPresses) {
  Scanner scanner({});
  EXPECT_EQ(scanner.nextCall(), std::nullopt) << "before start";
  EXPECT_EQ(scanner.switchDown(SwitchRole::Select, 10, 10).event, ScanEvent::NothingShown);
  // The release ends the press made before the start, so the switch is not still held when
  // scanning begins.
  scanner.switchUp(SwitchRole::Select, 20, 20);
  scanner.start(100);
  // Started at 100, the first step is due one interval later, at 100 + 1200.
  EXPECT_EQ(scanner.nextCall(), 1300);
  scanner.stop();
  EXPECT_FALSE(scanner.scanning());
  EXPECT_EQ(scanner.nextCall(), std::nullopt);
  EXPECT_EQ(scanner.highlighted(), std::nullopt);
  EXPECT_EQ(scanner.switchDown(SwitchRole::Select, 2000, 2000).event, ScanEvent::NothingShown);
  // Stopping is not final: a new start shows the first key again, whatever was pressed in between.
  EXPECT_EQ(scanner.start(3000).show, (ScanStep{1, core::scan::Item}));
}

TEST(Scanner, HeldWithAHoldDurationThePressCountsWhenDueOrAtALateRelease) {
  Scanner scanner({.holdMs = 500});
  scanner.start(0);
  scanner.switchDown(SwitchRole::Select, 400, 400);
  // Without the press the next call would be the step at 1200. The down at 400 with a hold of 500
  // replaces it with 900.
  EXPECT_EQ(scanner.nextCall(), 900) << "the step is paused, the hold is what comes next";
  // The host was busy past the moment: the release still counts the press.
  const ScanOutput out = scanner.switchUp(SwitchRole::Select, 950, 1000);
  EXPECT_EQ(out.event, ScanEvent::Selected);
  EXPECT_EQ(out.select, (ScanStep{1, core::scan::Item}));
  // The next step is counted from the release's own moment, 950, and not from 1000, when the host
  // got round to it: 950 + 1200 = 2150.
  EXPECT_EQ(scanner.nextCall(), 950 + DefaultIntervalMs);
}

// A scanner is a value: a copy, an assigned one and a moved one each go on
// from the state they took, by themselves, and the one moved from goes on too.
TEST(Scanner, ACopyGoesOnFromTheSameStateByItself) {
  Scanner original({.mode = ScanMode::RowColumn});
  original.start(0);
  // Choosing the group puts the scanner in a state it cannot have after a plain start: inside the
  // group, on key 1, with the next step due at 550 + 1200 = 1750.
  original.switchDown(SwitchRole::Select, 500, 500);  // the group: its first key
  original.switchUp(SwitchRole::Select, 550, 550);
  Scanner copy(original);
  // Begins with another mode, so the assignment is seen to replace the settings along with the
  // position and the times.
  Scanner assigned({.mode = ScanMode::Step});
  assigned = original;
  for (const Scanner* other : {&copy, &assigned}) {
    EXPECT_EQ(other->settings().mode, ScanMode::RowColumn);
    EXPECT_EQ(other->highlighted(), (ScanStep{1, core::scan::Item}));
    EXPECT_EQ(other->nextCall(), 1750);
  }
  // At 1000 the key has been on the screen for 500 ms and the last release is 450 ms past, so the
  // press is neither too soon nor a repeat.
  EXPECT_EQ(copy.switchDown(SwitchRole::Select, 1000, 1000).event, ScanEvent::Selected);
  EXPECT_EQ(original.nextCall(), 1750) << "the copy's press held the original's step";
  EXPECT_EQ(assigned.advance(1750).show, (ScanStep{2, core::scan::Item}));
  // Checked after the assigned scanner has moved to key 2: a highlight shared between the two
  // would show here.
  EXPECT_EQ(original.highlighted(), (ScanStep{1, core::scan::Item})) << "the assigned one moved the original on";

  Scanner moved(std::move(original));
  EXPECT_EQ(moved.highlighted(), (ScanStep{1, core::scan::Item}));
  // The original is used after the move on purpose. For this class a move leaves the source as it
  // was, which the language alone does not promise.
  EXPECT_TRUE(original.scanning()) << "a scanner moved from goes on as before";
  EXPECT_EQ(original.advance(1750).show, (ScanStep{2, core::scan::Item}));
}

// The C interface: defaults, errors and one run, as a C host sees them.
TEST(ScannerC, DefaultsMatchAndARunSelectsTheKeyShownAtTheDown) {
  halmoret_scan_settings settings{};
  // The caller states the size of its structure before any call, because the library uses it to
  // tell how many members it may fill or read.
  settings.size = sizeof settings;
  ASSERT_EQ(halmoret_scan_settings_default(&settings), 0);
  const ScanSettings defaults;
  EXPECT_EQ(settings.interval_ms, defaults.intervalMs);
  EXPECT_EQ(settings.ignore_repeat_ms, defaults.ignoreRepeatMs);
  EXPECT_EQ(settings.loops, defaults.loops);
  EXPECT_EQ(settings.size, sizeof settings);
  settings.mode = HALMORET_SCAN_ROW_COLUMN;

  halmoret_scanner* scanner = nullptr;
  ASSERT_EQ(halmoret_scanner_open(&settings, &scanner), 0);
  halmoret_scan_output out;
  ASSERT_EQ(halmoret_scanner_start(scanner, 0, &out), 0);
  // show is a flag; show_id and show_type carry the step that goes with it. select and select_id
  // work the same way further down.
  EXPECT_EQ(out.show, 1);
  EXPECT_EQ(out.show_type, core::scan::Group);
  // After the role come 1 for down or 0 for up, the moment of the press and the moment it is
  // handled.
  ASSERT_EQ(halmoret_scanner_switch(scanner, HALMORET_SWITCH_SELECT, 1, 500, 500, &out), 0);
  EXPECT_EQ(out.event, HALMORET_SCAN_GROUP_CHOSEN);
  EXPECT_EQ(out.show_id, 1);
  EXPECT_EQ(out.show_type, core::scan::Item);
  halmoret_scanner_switch(scanner, HALMORET_SWITCH_SELECT, 0, 550, 550, &out);
  int64_t next = 0;
  ASSERT_EQ(halmoret_scanner_next_call(scanner, &next), 0);
  EXPECT_EQ(next, 1750);
  ASSERT_EQ(halmoret_scanner_advance(scanner, next, &out), 0);
  EXPECT_EQ(out.show_id, 2);
  // Down just before the next step, handed over after it.
  ASSERT_EQ(halmoret_scanner_advance(scanner, 2950, &out), 0);
  // The advance to 2950 has already moved on to key 3, so the press made at 2948 and handled at
  // 2960 must reach back to key 2, both for the selection and for what is shown.
  ASSERT_EQ(halmoret_scanner_switch(scanner, HALMORET_SWITCH_SELECT, 1, 2948, 2960, &out), 0);
  EXPECT_EQ(out.event, HALMORET_SCAN_SELECTED);
  EXPECT_EQ(out.select, 1);
  EXPECT_EQ(out.select_id, 2);
  EXPECT_EQ(out.show_id, 2) << "the selected key is shown again";
  halmoret_scanner_close(scanner);
}

TEST(ScannerC, BadArgumentsAreError5WithText) {
  halmoret_scan_settings settings{};
  settings.size = sizeof settings;
  halmoret_scan_settings_default(&settings);
  // Starts as a non-null junk value, so the null found after the failed open shows that the call
  // cleared it. It is never dereferenced.
  halmoret_scanner* scanner = reinterpret_cast<halmoret_scanner*>(1);
  settings.hold_ms = -1;
  EXPECT_EQ(halmoret_scanner_open(&settings, &scanner), 5);
  EXPECT_EQ(scanner, nullptr);
  EXPECT_STREQ(halmoret_error_text(), "hold -1 is out of range (0 to 10000)");
  halmoret_scan_settings small{};
  // Eight bytes are less than the first version of the structure, so neither opening nor filling
  // in defaults may accept it.
  small.size = 8;
  EXPECT_EQ(halmoret_scanner_open(&small, &scanner), 5);
  EXPECT_EQ(halmoret_scan_settings_default(nullptr), 5);
  EXPECT_EQ(halmoret_scan_settings_default(&small), 5) << "the defaults do not fill a structure that small";
  // Puts the defaults back over the bad hold time, so that the open below succeeds and the
  // remaining calls are refused for their own arguments.
  halmoret_scan_settings_default(&settings);
  ASSERT_EQ(halmoret_scanner_open(&settings, &scanner), 0);
  halmoret_scan_output out;
  EXPECT_EQ(halmoret_scanner_switch(scanner, 9, 1, 0, 0, &out), 5);
  EXPECT_EQ(halmoret_scanner_switch(scanner, -1, 1, 0, 0, &out), 5) << "a negative role is no switch";
  EXPECT_EQ(halmoret_scanner_start(scanner, 0, nullptr), 5);
  EXPECT_EQ(halmoret_scanner_set_interval(scanner, 99), 5);
  // The null scanner has to be caught before the null result pointer is written to.
  EXPECT_EQ(halmoret_scanner_next_call(nullptr, nullptr), 5);
  halmoret_scanner_close(scanner);
  halmoret_scanner_close(nullptr);
}

// A host built with the first header passes the first, smaller structure:
// the defaults fill only that much, and the scanner reads only that much.
TEST(ScannerC, ACallerOfTheFirstVersionGetsOnlyItsMembers) {
  halmoret_scan_settings settings;
  // With every byte at 0x55, an untouched four-byte member reads 0x55555555, so a write past the
  // stated size can be seen.
  std::memset(&settings, 0x55, sizeof settings);
  // The first version ended just before pattern, so its size equals that member's offset.
  settings.size = offsetof(halmoret_scan_settings, pattern);
  ASSERT_EQ(halmoret_scan_settings_default(&settings), 0);
  EXPECT_EQ(settings.interval_ms, DefaultIntervalMs);
  EXPECT_EQ(settings.pattern, 0x55555555) << "written past the caller's structure";
  halmoret_scanner* scanner = nullptr;
  // pattern still holds the filler, far outside its range of 0 to 3, so the open can succeed only
  // if the scanner ignores members beyond the stated size.
  ASSERT_EQ(halmoret_scanner_open(&settings, &scanner), 0) << halmoret_error_text();
  halmoret_scanner_close(scanner);

  // The same structure with its full size: the defaults must now overwrite the filler in the later
  // members too.
  settings.size = sizeof settings;
  ASSERT_EQ(halmoret_scan_settings_default(&settings), 0);
  EXPECT_EQ(settings.pattern, HALMORET_SCAN_PATTERN_AUTO);
  EXPECT_EQ(settings.backtrack_items, 2);
  EXPECT_EQ(settings.overscan_interval_ms, 400);
  EXPECT_EQ(settings.back_out_ms, 0);
  settings.pattern = HALMORET_SCAN_PATTERN_TWO_SWITCH;
  ASSERT_EQ(halmoret_scanner_open(&settings, &scanner), 0);
  halmoret_scan_output out;
  halmoret_scanner_start(scanner, 0, &out);
  int64_t next = 0;
  halmoret_scanner_next_call(scanner, &next);
  // -1 is how the C interface says that no call is wanted, where the C++ scanner returns an empty
  // optional.
  EXPECT_EQ(next, -1) << "two-switch scanning waits for the move switch";
  ASSERT_EQ(halmoret_scanner_switch(scanner, HALMORET_SWITCH_MOVE, 1, 100, 100, &out), 0);
  EXPECT_EQ(out.event, HALMORET_SCAN_RESUMED);
  halmoret_scanner_close(scanner);
  // The two values break the rule only together. The pattern is still two-switch and the mode is
  // not row-column, so the check applies even where a back-out would have no effect.
  settings.back_out_ms = 100;
  settings.hold_ms = 200;
  EXPECT_EQ(halmoret_scanner_open(&settings, &scanner), 5);
  EXPECT_STREQ(halmoret_error_text(), "back-out 100 is not longer than hold 200");
}

}  // namespace
}  // namespace halmoret::hostkit
