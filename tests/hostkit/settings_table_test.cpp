// The settings table against what is made from it and what reads it: the
// README's table, the manual page, the scanner's checks and the defaults;
// and the values each setting takes, as rows of "name, value -> text or
// the refusal".

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <halmoret/automation/error.h>
#include <halmoret/hostkit/settings.h>
#include <halmoret/hostkit/settings_doc.h>

namespace halmoret::hostkit {
namespace {

// Holds the settings table against the documents generated from it, the scanner's defaults and
// range checks, and the setter's answers. The document tests regenerate the text from
// settingsTable() and look for it in the files named by the build's macros. The range test feeds
// both ends of each number, and one past them, to checkSettings, so that the table and the scanner
// cannot drift apart. The last test runs names and values through setSetting on fresh settings and
// compares the resulting text or the refusal.
std::string readAll(const char* path) {
  std::ostringstream text;
  text << std::ifstream(path).rdbuf();
  return text.str();
}

// Only the beginning of the marker line, so the rest of that comment can be reworded without
// breaking the search.
constexpr std::string_view TableStart = "<!-- The settings table, made from the host kit's:";
constexpr std::string_view TableEnd = "<!-- end of the settings table -->";

TEST(SettingsTableTest, TheReadmeTableIsTheTables) {
  const std::string readme = readAll(HALMORET_README);
  const std::size_t start = readme.find(TableStart);
  const std::size_t end = readme.find(TableEnd);
  ASSERT_NE(start, std::string::npos) << "README.md has no line starting " << TableStart;
  ASSERT_NE(end, std::string::npos) << "README.md has no line " << TableEnd;
  // The body starts on the line after the marker and runs up to the end marker, so the newline of
  // the last table row is part of the comparison. Both positions must have been found first, or
  // substr would be given meaningless offsets.
  const std::size_t body = readme.find('\n', start) + 1;
  EXPECT_EQ(readme.substr(body, end - body), settingsMarkdown(settingsTable()))
      << "README.md's settings table differs from the host kit's; its lines should be:\n"
      << settingsMarkdown(settingsTable());
}

TEST(SettingsTableTest, TheManualPageHoldsEveryRowAsTheTableSaysIt) {
  const std::string page = readAll(HALMORET_HOST_MANUAL);
  // A missing page reads as empty, so this reports the real cause instead of a failed search for
  // each row.
  ASSERT_FALSE(page.empty()) << HALMORET_HOST_MANUAL << " was not made";
  // The generated section must appear as one unbroken piece.
  EXPECT_NE(page.find(settingsManual(settingsTable())), std::string::npos);
  for (const SettingInfo& row : settingsTable()) {
    std::string option;
    // Hyphens are written as \- in manual source, so --interval is searched for as \-\-interval.
    for (const char c : row.option) option += c == '-' ? std::string("\\-") : std::string(1, c);
    // A row with a value name uses the .BI macro, which alternates bold and italic; a row without
    // one uses plain .B.
    EXPECT_NE(page.find(".B" + std::string(row.valueName.empty() ? " " : "I ") + option), std::string::npos)
        << row.name;
  }
  // The newline in the search makes the word end its line, so a longer word or one with text after
  // it does not count.
  for (const char* word : {"item", "group", "step", "directed", "activate"})
    EXPECT_NE(page.find(".B " + std::string(word) + "\n"), std::string::npos) << "--mode " << word;
}

TEST(SettingsTableTest, DefaultsAreTheScannersAndEachWholeNumbersRangeIsTheScannersCheck) {
  // Two default-constructed objects are compared field by field; a field added to ScanSettings is
  // covered only once it has a line here.
  const Settings defaults;
  const ScanSettings scanner;
  EXPECT_EQ(defaults.scan.intervalMs, scanner.intervalMs);
  EXPECT_EQ(defaults.scan.firstItemPauseMs, scanner.firstItemPauseMs);
  EXPECT_EQ(defaults.scan.loops, scanner.loops);
  EXPECT_EQ(defaults.scan.restart, scanner.restart);
  EXPECT_EQ(defaults.scan.ignoreRepeatMs, scanner.ignoreRepeatMs);
  EXPECT_EQ(defaults.scan.holdMs, scanner.holdMs);
  EXPECT_EQ(defaults.scan.delayAfterSelectionMs, scanner.delayAfterSelectionMs);
  EXPECT_EQ(defaults.scan.mode, scanner.mode);
  EXPECT_EQ(defaults.scan.pattern, scanner.pattern);
  EXPECT_EQ(defaults.scan.overscanIntervalMs, scanner.overscanIntervalMs);
  EXPECT_EQ(defaults.scan.backtrackItems, scanner.backtrackItems);
  EXPECT_EQ(defaults.scan.backOutMs, scanner.backOutMs);
  // Each scanner setting's ends are taken and one past them refused, by the
  // scanner, with the table's name and range.
  for (const char* name : {"interval", "first-item-pause", "loops", "ignore-repeat", "hold", "delay-after-selection",
                           "overscan-interval", "backtrack", "back-out"}) {
    SCOPED_TRACE(name);
    const SettingInfo* row = findSetting(name);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(settingText(defaults, name), row->fallback);
    // For interval these are 99, 100, 60000 and 60001: the outer two must be refused and the inner
    // two taken.
    for (const std::int64_t value : {row->low - 1, row->low, row->high, row->high + 1}) {
      Settings s;
      ScanSettings scan;
      // Through the table's own setter when it takes the value...
      const bool inRange = value >= row->low && value <= row->high;
      // The setter refuses a value out of range itself, so such a value would never reach
      // checkSettings by that way; it is put straight into the field instead.
      if (inRange) {
        setSetting(s, name, std::to_string(value));
        scan = s.scan;
      } else {
        // ...and straight into the scanner's settings when it does not.
        scan = s.scan;
        // One of these lines matches each name in the list above. A name added there without a
        // line here leaves the defaults in `scan`, and the test then fails because the value "was
        // taken".
        if (std::string_view(name) == "interval") scan.intervalMs = value;
        if (std::string_view(name) == "first-item-pause") scan.firstItemPauseMs = value;
        if (std::string_view(name) == "loops") scan.loops = static_cast<int>(value);
        if (std::string_view(name) == "ignore-repeat") scan.ignoreRepeatMs = value;
        if (std::string_view(name) == "hold") scan.holdMs = value;
        if (std::string_view(name) == "delay-after-selection") scan.delayAfterSelectionMs = value;
        if (std::string_view(name) == "overscan-interval") scan.overscanIntervalMs = value;
        if (std::string_view(name) == "backtrack") scan.backtrackItems = static_cast<int>(value);
        if (std::string_view(name) == "back-out") scan.backOutMs = value;
      }
      try {
        checkSettings(scan);
        // Reached only when checkSettings did not throw.
        EXPECT_TRUE(inRange) << value << " was taken";
      } catch (const automation::Error& e) {
        EXPECT_FALSE(inRange) << e.description();
        EXPECT_EQ(e.description(), std::string(name) + " " + std::to_string(value) + " is out of range (" +
                                       std::to_string(row->low) + " to " + std::to_string(row->high) + ")");
      }
    }
  }
}

TEST(SettingsTableTest, EachValueIsTakenOrRefusedShowingItAsWritten) {
  struct Row {
    const char* name;
    const char* value;
    const char* result;  // the setting's text after, or the refusal
  };
  // The two longest numbers are 2^64 - 1 and one less than the smallest signed 64-bit number. They
  // must be reported as out of range with their digits intact, whereas "1500ms", "+1500" and an
  // empty text are not whole numbers at all. "Step" shows that words are matched by case.
  const Row rows[] = {
      {"interval", "1500", "1500"},
      {"--interval", "100", "100"},
      {"interval", "99", "interval 99 is out of range (100 to 60000)"},
      {"interval", "18446744073709551615", "interval 18446744073709551615 is out of range (100 to 60000)"},
      {"interval", "-9223372036854775809", "interval -9223372036854775809 is out of range (100 to 60000)"},
      {"interval", "1500ms", "interval \"1500ms\" is not a whole number"},
      {"interval", "", "interval \"\" is not a whole number"},
      {"interval", "+1500", "interval \"+1500\" is not a whole number"},
      {"loops", "0", "0"},
      {"loops", "-1", "loops -1 is out of range (0 to 1000)"},
      {"cue-rate", "451", "cue-rate 451 is out of range (80 to 450)"},
      {"recall-hold", "499", "recall-hold 499 is out of range (500 to 60000)"},
      {"mode", "step", "step"},
      {"mode", "Step", "mode \"Step\" is not item, group, step, directed or activate"},
      {"restart", "selected", "selected"},
      {"pattern", "two-switch", "two-switch"},
      {"pattern", "sideways", "pattern \"sideways\" is not auto, inverse, overscan or two-switch"},
      {"scan-log", "on", "on"},
      {"speak", "on", "on"},
      {"speak", "yes", "speak \"yes\" is not on or off"},
      {"switch-device", "/dev/input/event3", "/dev/input/event3"},
      {"switch-device", "", "switch-device needs a value, not \"\""},
      {"cue-voice", "", "cue-voice needs a value, not \"\""},
      {"intervall", "1500", "unknown setting \"intervall\""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.name) + " " + row.value);
    Settings s;
    // An unknown name such as "intervall" has no text to compare, so interval is watched in its
    // place.
    const std::string before = settingText(s, findSetting(row.name) ? row.name : "interval");
    try {
      setSetting(s, row.name, row.value);
      // A value taken by mistake fails here too, since the setting's text is then compared with
      // the refusal sentence.
      EXPECT_EQ(settingText(s, row.name), row.result);
    } catch (const SettingError& e) {
      EXPECT_STREQ(e.what(), row.result);
      // A refusal must leave the setting as it was before the call.
      EXPECT_EQ(settingText(s, findSetting(row.name) ? row.name : "interval"), before) << "changed on a refusal";
    }
  }
  Settings s;
  setSetting(s, "mode", "group");
  // Setting the mode by its word must also reach the scanner's enum, which the text comparisons
  // above do not look at.
  EXPECT_EQ(s.scan.mode, ScanMode::RowColumn) << "the scanner's mode follows the mode";
}

}  // namespace
}  // namespace halmoret::hostkit
