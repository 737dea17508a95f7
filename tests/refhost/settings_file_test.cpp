// The interactive host's settings file: rows of "file content -> settings
// and the lines that say what was bad", and the speed saved during use.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <halmoret/hostkit/settings_doc.h>
#include "refhost/settings_file.h"

namespace halmoret::refhost {
namespace {

namespace fs = std::filesystem;

// Checks how the host's options are built up: defaults first, then the settings file, then the
// command line. The three calls under test report trouble differently: loadSettings returns a list
// of lines and carries on, parseOptions throws UsageError, and saveInterval returns one message,
// empty on success. The fixture gives a test its own temporary folder and reads and writes the
// file as raw text, so malformed content can be put in and compared afterwards. One test changes
// environment variables of the whole process and puts them back.
class SettingsFileTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp needs a name ending in six X characters and overwrites them in place, so the pattern
    // is a mutable string and not a constant.
    std::string pattern = (fs::temp_directory_path() / "halmoret-settings-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
  }
  void TearDown() override { fs::remove_all(dir_); }
  // SetUp makes dir_ but not the halmoret folder below it, so a test that has not called write
  // starts with neither file nor folder.
  fs::path file() const { return dir_ / "halmoret" / "host.json"; }
  void write(const std::string& text) const {
    fs::create_directories(file().parent_path());
    // The temporary stream is closed at the end of this statement, so the text is on disk before a
    // test loads it. Earlier content is replaced.
    std::ofstream(file()) << text;
  }
  std::string read() const {
    std::ostringstream text;
    text << std::ifstream(file()).rdbuf();
    return text.str();
  }
  fs::path dir_;
};

// The settings as one line, to compare rows at a glance.
std::string summary(const Options& o) {
  const hostkit::ScanSettings& s = o.scan;
  // Enums are shown by number: "group" appears as mode=1 and "selected" as restart=1, so
  // reordering those enums changes the expected text.
  return "mode=" + std::to_string(static_cast<int>(o.mode)) + " interval=" + std::to_string(s.intervalMs) +
         " pause=" + std::to_string(s.firstItemPauseMs) + " loops=" + std::to_string(s.loops) +
         " restart=" + std::to_string(static_cast<int>(s.restart)) + " ignore=" + std::to_string(s.ignoreRepeatMs) +
         " hold=" + std::to_string(s.holdMs) + " delay=" + std::to_string(s.delayAfterSelectionMs) +
         " speak=" + (o.speak ? "1" : "0") + " recall=" + std::to_string(o.recallHoldMs);
}

TEST_F(SettingsFileTest, GoodSettingsApplyAndEachBadOneIsNamedWithTheFileAndLeftAtItsDefault) {
  const std::string defaults = "mode=0 interval=1200 pause=0 loops=4 restart=0 ignore=300 hold=0 delay=0 speak=0 recall=3000";
  struct Row {
    const char* name;
    const char* text;  // nullptr: no file
    std::string settings;
    std::vector<std::string> problems;  // after "halmoret-host: FILE: "
  };
  // A bad value costs one setting, a bad document costs the whole file. In the "out of range" row
  // interval 50 is below 100 and falls back to 1200, while hold 200 beside it is kept; a repeated
  // key, though, drops the other settings as well. The "huge" row has 2^64-1 and a number too
  // large for 64 bits, and the messages must repeat their digits exactly. Its problems come in
  // alphabetical order of the keys, not in the order of the file.
  const Row rows[] = {
      {"no file", nullptr, defaults, {}},
      {"every setting",
       R"({"mode": "group", "interval": 1500, "first-item-pause": 400, "loops": 0, "restart": "selected",
           "ignore-repeat": 100, "hold": 250, "delay-after-selection": 700, "speak": true, "recall-hold": 5000})",
       "mode=1 interval=1500 pause=400 loops=0 restart=1 ignore=100 hold=250 delay=700 speak=1 recall=5000", {}},
      {"not JSON", "{\"interval\": 15", defaults, {"is not a JSON object of settings: the defaults are used"}},
      {"not an object", "[1500]", defaults, {"is not a JSON object of settings: the defaults are used"}},
      {"out of range", R"({"interval": 50, "hold": 200, "recall-hold": 100})",
       "mode=0 interval=1200 pause=0 loops=4 restart=0 ignore=300 hold=200 delay=0 speak=0 recall=3000",
       {"setting \"interval\": interval 50 is out of range (100 to 60000); its default is used",
        "setting \"recall-hold\": recall-hold 100 is out of range (500 to 60000); its default is used"}},
      {"huge, shown as written", R"({"interval": 18446744073709551615, "hold": 99999999999999999999, "loops": 1.5})",
       defaults,
       {"setting \"hold\": hold 99999999999999999999 is out of range (0 to 10000); its default is used",
        "setting \"interval\": interval 18446744073709551615 is out of range (100 to 60000); its default is used",
        "setting \"loops\": 1.5 is not a value it takes; its default is used"}},
      {"a key twice", R"({"interval": 1500, "interval": 900})", defaults,
       {"has the key \"interval\" twice: the defaults are used"}},
      {"wrong kinds", R"({"interval": "fast", "restart": "middle", "speak": 1})", defaults,
       {"setting \"interval\": \"fast\" is not a value it takes; its default is used",
        "setting \"restart\": \"middle\" is not a value it takes; its default is used",
        "setting \"speak\": 1 is not a value it takes; its default is used"}},
      {"unknown", R"({"intervall": 900})", defaults, {"unknown setting \"intervall\": ignored"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Clears the file of the row before; without this, a row with no text would load old content
    // instead of finding no file.
    fs::remove_all(file().parent_path());
    if (row.text) write(row.text);
    Options options;
    const std::vector<std::string> problems = loadSettings(file(), options);
    EXPECT_EQ(summary(options), row.settings);
    std::vector<std::string> expected;
    for (const std::string& p : row.problems) expected.push_back("halmoret-host: " + file().string() + ": " + p);
    EXPECT_EQ(problems, expected);
  }
}

TEST_F(SettingsFileTest, TheCommandLineOverridesTheFile) {
  write(R"({"interval": 1500, "hold": 250})");
  Options fromFile;
  ASSERT_EQ(loadSettings(file(), fromFile), std::vector<std::string>{});
  // The file's options are the starting point, so interval becomes 900 while hold stays at the
  // file's 250.
  const Options o = parseOptions({"--interval", "900", "--recall-hold", "1000"}, fromFile);
  EXPECT_EQ(o.scan.intervalMs, 900);
  EXPECT_EQ(o.scan.holdMs, 250);
  EXPECT_EQ(o.recallHoldMs, 1000);
  // The same value 100 in the file gives a message and the default; on the command line it stops
  // the parse.
  EXPECT_THROW(parseOptions({"--recall-hold", "100"}), UsageError);
}

TEST_F(SettingsFileTest, BadValuesOnTheCommandLineAreUsageErrorsShowingTheValueAsWritten) {
  // The message is compared in full, except where it is empty: that row checks just that the text
  // starts with the option's name and a colon.
  const std::pair<std::vector<std::string>, std::string> rows[] = {
      {{"--switch-device", ""}, "bad setting: switch-device needs a value, not \"\""},
      {{"--loops", "18446744073709551615"}, "bad setting: loops 18446744073709551615 is out of range (0 to 1000)"},
      {{"--cue-rate", "79"}, "bad setting: cue-rate 79 is out of range (80 to 450)"},
      {{"--mode", "walk"}, "bad setting: mode \"walk\" is not item, group, step, directed or activate"},
      {{"--switch-select", "KEY_SPACEBAR"}, ""},  // the device switch's own text
      {{"--interval"}, "--interval needs a value"},
  };
  for (const auto& [arguments, message] : rows) {
    SCOPED_TRACE(arguments.front());
    try {
      parseOptions(arguments);
      // Records the failure without leaving the function, so the remaining rows are still tried;
      // FAIL would return here.
      ADD_FAILURE() << "taken";
    } catch (const UsageError& e) {
      if (!message.empty()) EXPECT_EQ(e.what(), message);
      else EXPECT_TRUE(std::string(e.what()).starts_with(arguments.front() + ": ")) << e.what();
    }
  }
  // A device name may contain a blank, and the two switches after it take no value, so
  // --speak-items must not be read as the value of --switch-grab.
  const Options o = parseOptions({"--switch-device", "My Switch", "--switch-grab", "--speak-items"});
  EXPECT_EQ(o.device.device, "My Switch");
  EXPECT_TRUE(o.device.grab);
  EXPECT_TRUE(o.speakItems);
  EXPECT_EQ(o.session, SessionKind::Interactive);
}

TEST_F(SettingsFileTest, TheHelpTextHoldsEveryRowOfTheTable) {
  const std::string help = helpText(true, "");
  EXPECT_NE(help.find(hostkit::settingsHelp(hostkit::settingsTable())), std::string::npos);
  // The blanks on both sides make the option match as a whole word, so a longer option that begins
  // the same way does not count.
  for (const hostkit::SettingInfo& row : sessionOptionRows())
    EXPECT_NE(help.find("  " + std::string(row.option) + " "), std::string::npos) << row.option;
}

// XDG: a relative XDG_CONFIG_HOME is ignored, as if unset.
TEST_F(SettingsFileTest, TheFileIsInXdgConfigHomeOnlyWhenItIsAnAbsolutePath) {
  const char* keptConfig = std::getenv("XDG_CONFIG_HOME");
  // Copied at once, because the setenv calls below may invalidate what getenv returned. The
  // pointer itself is used later just to tell unset from empty.
  const std::string config = keptConfig ? keptConfig : "";
  const char* keptHome = std::getenv("HOME");
  const std::string home = keptHome ? keptHome : "";
  ::setenv("HOME", "/home/switch-user", 1);
  const std::pair<const char*, std::string> rows[] = {
      {"/etc/xdg-user", "/etc/xdg-user/halmoret/host.json"},
      {"relative/config", "/home/switch-user/.config/halmoret/host.json"},
      {"./config", "/home/switch-user/.config/halmoret/host.json"},
      {"", "/home/switch-user/.config/halmoret/host.json"},
  };
  for (const auto& [value, path] : rows) {
    ::setenv("XDG_CONFIG_HOME", value, 1);
    EXPECT_EQ(hostkit::settingsPath().string(), path) << "XDG_CONFIG_HOME=" << value;
  }
  // Puts a variable that was not set back to unset, not to an empty string, so later tests in this
  // process see the environment they would have had.
  keptConfig ? ::setenv("XDG_CONFIG_HOME", config.c_str(), 1) : ::unsetenv("XDG_CONFIG_HOME");
  keptHome ? ::setenv("HOME", home.c_str(), 1) : ::unsetenv("HOME");
}

TEST_F(SettingsFileTest, TheScanPatternsAndTheCarersLogComeFromTheFileAndTheCommandLine) {
  write(R"({"pattern": "overscan", "overscan-interval": 300, "backtrack": 3, "scan-log": true, "backtrack-x": 1})");
  Options fromFile;
  EXPECT_EQ(loadSettings(file(), fromFile),
            std::vector<std::string>{"halmoret-host: " + file().string() + ": unknown setting \"backtrack-x\": ignored"});
  EXPECT_EQ(fromFile.scan.pattern, hostkit::ScanPattern::Overscan);
  EXPECT_EQ(fromFile.scan.overscanIntervalMs, 300);
  EXPECT_EQ(fromFile.scan.backtrackItems, 3);
  EXPECT_TRUE(fromFile.scanLog);
  // Pattern is replaced by the command line, while the scan log setting, which is not mentioned
  // there, stays on from the file.
  const Options o = parseOptions({"--mode", "group", "--pattern", "two-switch", "--back-out", "1500"}, fromFile);
  EXPECT_EQ(o.scan.pattern, hostkit::ScanPattern::TwoSwitch);
  EXPECT_EQ(o.scan.backOutMs, 1500);
  EXPECT_TRUE(o.scanLog);
  EXPECT_EQ(o.session, SessionKind::Interactive);
  EXPECT_EQ(parseOptions({"--summarize", "log.jsonl"}).summarizePath, "log.jsonl");
  // The last two rows are refused for their combination: step is a mode but does not go with a
  // pattern, and --summarize, accepted alone just above, does not go with --mode.
  for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
           {"--pattern", "sideways"}, {"--backtrack", "0"}, {"--overscan-interval", "50"},
           {"--mode", "step", "--pattern", "inverse"}, {"--summarize", "log.jsonl", "--mode", "item"}})
    EXPECT_THROW(parseOptions(bad), UsageError) << testing::PrintToString(bad);
}

TEST_F(SettingsFileTest, ASpeedChangedDuringUseIsSavedKeepingTheOtherSettings) {
  // Nothing has been written yet, so this save has to create both the folder and the file.
  EXPECT_EQ(saveInterval(file(), 960), "") << "the folder is made";
  write(R"({"hold": 250, "interval": 1200})");
  EXPECT_EQ(saveInterval(file(), 1500), "");
  Options o;
  EXPECT_EQ(loadSettings(file(), o), std::vector<std::string>{});
  EXPECT_EQ(o.scan.intervalMs, 1500);
  EXPECT_EQ(o.scan.holdMs, 250);
  // A folder that cannot be made is said, never thrown.
  write("");
  // The path runs through host.json, which is a regular file, so the system answers "Not a
  // directory" and no folder can be made there.
  const fs::path blocked = file() / "halmoret" / "host.json";  // below a file
  EXPECT_EQ(saveInterval(blocked, 1500),
            "halmoret-host: " + blocked.string() + ": cannot be read (Not a directory): the speed is not saved");
  // A file the host could not read is kept, and the host says why.
  write("{\"interval\": 1500, \"hold\": 250,}");
  // The comma before the closing brace makes this invalid JSON. Saving over it would lose the hold
  // value the user wrote, so the save is refused and the next check compares the text character by
  // character.
  EXPECT_EQ(saveInterval(file(), 900), "halmoret-host: " + file().string() +
                                           ": is not a JSON object of settings: the speed is not saved");
  EXPECT_EQ(read(), "{\"interval\": 1500, \"hold\": 250,}");
}

}  // namespace
}  // namespace halmoret::refhost
