// The carer's log, its summary and the model switch user that writes the
// logs they are tested on: where the log goes and who may read it, what each
// press is written as, and whether the summary finds what the model did.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <halmoret/automation/error.h>
#include <halmoret/hostkit/model_user.h>
#include <halmoret/hostkit/scan_log.h>
#include <halmoret/hostkit/scan_log_summary.h>

namespace halmoret::hostkit {
namespace {

namespace fs = std::filesystem;

// Drives scanners through a ScanLog, by hand or with simulate(), and checks the JSON lines that
// come out, either as text or through summarizeScanLog(). The fixture points XDG_DATA_HOME at a
// folder of its own before a test asks for defaultDirectory(), so file tests stay inside root_;
// tests that need no file log into a string stream. The model users supply repeatable presses: a
// seed fixes the run, and bestInterval() gives the figure the summary's suggestion is measured
// against. An unknown user name throws, so a misspelt one cannot pass unnoticed.
const ModelUser& user(const std::string& name) {
  for (const ModelUser& u : modelUsers())
    if (u.name == name) return u;
  throw std::logic_error("no model user " + name);
}

// A data home of its own, made fresh for each test.
class ScanLogTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("halmoret-scan-log-" + std::to_string(::getpid()) + "-" +
                                         testing::UnitTest::GetInstance()->current_test_info()->name());
    // A run that was killed leaves its folder behind, and a process number can come round again,
    // so leftovers are cleared before the folders are made.
    fs::remove_all(root_);
    fs::create_directories(root_ / "data");
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  }
  void TearDown() override { fs::remove_all(root_); }

  static std::vector<std::string> lines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
  // Masking with perms::all drops the set-id and sticky bits, so the result can be compared with
  // plain owner permissions. status() follows symbolic links, so for a link this is the mode of
  // its target.
  static fs::perms mode(const fs::path& p) { return fs::status(p).permissions() & fs::perms::all; }

  fs::path root_;
};

TEST_F(ScanLogTest, GoesToTheDataHomeReadableByTheUserAloneAndSaysWhatEachPressDid) {
  const std::string directory = ScanLog::defaultDirectory();
  EXPECT_EQ(directory, (root_ / "data" / "halmoret").string());
  // The hold and back-out times decide the outcomes below: a press under 100 ms is too short, and
  // inside a group one of 1500 ms goes back to the groups.
  ScanSettings settings{.mode = ScanMode::RowColumn, .holdMs = 100, .backOutMs = 1500};
  Scanner scanner(settings);
  {
    // The log lives in a block of its own so that it is closed before its file is read back.
    ScanLog log(directory);
    log.start(scanner, 0);
    log.switchDown(scanner, SwitchRole::Select, 50, 50);  // too short
    log.switchUp(scanner, SwitchRole::Select, 90, 90);
    log.switchDown(scanner, SwitchRole::Select, 200, 200);  // repeat of the release at 90
    log.switchUp(scanner, SwitchRole::Select, 250, 250);
    log.switchDown(scanner, SwitchRole::Select, 1500, 1500);  // counts at 1600: the group
    log.advance(scanner, 1600);
    log.switchUp(scanner, SwitchRole::Select, 1650, 1650);
    // The group was chosen at 1600, so this hold starts inside it and becomes a back-out at 2000 +
    // 1500 = 3500.
    log.switchDown(scanner, SwitchRole::Select, 2000, 2000);  // held for the back-out time
    log.advance(scanner, 3500);
    log.switchUp(scanner, SwitchRole::Select, 3600, 3600);
    // The release at 3600 starts a whole interval of 1200 ms, which makes the next step due at
    // 4800.
    log.advance(scanner, 4800);
    log.switchDown(scanner, SwitchRole::Select, 5200, 5200);  // the group again, then its second key
    log.advance(scanner, 5300);
    log.switchUp(scanner, SwitchRole::Select, 5350, 5350);
    // Counted from the release at 5350, the second key is due at 5350 + 1200 = 6550. The press at
    // 6900 therefore finds key 2 on the screen, which is the id expected in the last record.
    log.advance(scanner, 6550);
    log.switchDown(scanner, SwitchRole::Select, 6900, 6900);  // counts at its release: it might have been a back-out
    log.switchUp(scanner, SwitchRole::Select, 7000, 7000);
    EXPECT_EQ(log.failure(), "");
  }
  const fs::path file = root_ / "data" / "halmoret" / ScanLogFileName;
  EXPECT_EQ(mode(root_ / "data" / "halmoret"), fs::perms::owner_all);
  EXPECT_EQ(mode(file), fs::perms::owner_read | fs::perms::owner_write);
  std::vector<std::string> presses;
  const std::vector<std::string> all = lines(file);
  ASSERT_FALSE(all.empty());
  EXPECT_NE(all[0].find("\"event\":\"settings\""), std::string::npos) << all[0];
  EXPECT_NE(all[0].find("\"mode\":\"row-column\""), std::string::npos) << all[0];
  EXPECT_NE(all[0].find("\"back_out\":1500"), std::string::npos) << all[0];
  for (const std::string& line : all)
    if (line.find("\"press\"") != std::string::npos) presses.push_back(line);
  const char* expected[] = {"\"outcome\":\"too-short\"", "\"outcome\":\"repeat\"", "\"outcome\":\"group-chosen\"",
                            "\"outcome\":\"backed-out\"", "\"outcome\":\"group-chosen\"", "\"outcome\":\"selected\""};
  // This has to be fatal: the loop below indexes expected by the position in presses, and more
  // presses than outcomes would read past its end.
  ASSERT_EQ(presses.size(), std::size(expected)) << testing::PrintToString(all);
  for (std::size_t i = 0; i < presses.size(); ++i)
    EXPECT_NE(presses[i].find(expected[i]), std::string::npos) << presses[i];
  EXPECT_NE(presses[2].find("\"t\":1500"), std::string::npos) << "a press is written with its own moment";
  EXPECT_NE(presses[2].find("\"handled\":1600"), std::string::npos) << presses[2];
  EXPECT_NE(presses[5].find("\"id\":2"), std::string::npos) << presses[5];
}

TEST_F(ScanLogTest, AnIdlePressIsNothingShownAndTheMoveSwitchOfStepScanningMoves) {
  // Before start() no key is shown, yet the press is still expected in the log. The press of the
  // move switch comes 400 ms after the start and must be told apart by its "switch" field.
  Scanner scanner({.mode = ScanMode::Step});
  std::stringstream out;
  ScanLog log(out);
  log.switchDown(scanner, SwitchRole::Select, 5, 5);  // before start
  log.switchUp(scanner, SwitchRole::Select, 10, 10);
  log.start(scanner, 100);
  log.switchDown(scanner, SwitchRole::Move, 500, 500);
  log.switchUp(scanner, SwitchRole::Move, 550, 550);
  const std::string text = out.str();
  EXPECT_NE(text.find("\"outcome\":\"nothing-shown\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"outcome\":\"moved\",\"switch\":\"move\""), std::string::npos) << text;
  EXPECT_EQ(log.path(), "");
}

// A hostile local user who has put a symbolic link where the log's
// directory or file goes: nothing is written through it.
TEST_F(ScanLogTest, ASymbolicLinkForTheDirectoryOrTheFileIsRefused) {
  // The link points at a real, writable directory, so a log that merely followed it would succeed.
  // The empty directory checked afterwards shows that nothing was created there before the
  // refusal.
  fs::create_directories(root_ / "elsewhere");
  fs::create_directory_symlink(root_ / "elsewhere", root_ / "data" / "halmoret");
  try {
    ScanLog log(ScanLog::defaultDirectory());
    ADD_FAILURE() << "a directory that is a symbolic link was taken";
  } catch (const automation::Error& e) {
    EXPECT_EQ(e.number(), automation::errc::PathFileAccess);
    EXPECT_NE(e.description().find("is a symbolic link"), std::string::npos) << e.description();
  }
  EXPECT_TRUE(fs::is_empty(root_ / "elsewhere"));

  // remove() takes away the link and not the directory behind it, so the second half can put a
  // real directory in its place and move the link down to the file.
  fs::remove(root_ / "data" / "halmoret");
  fs::create_directory(root_ / "data" / "halmoret");
  { std::ofstream(root_ / "elsewhere" / "target") << "keep\n"; }
  fs::create_symlink(root_ / "elsewhere" / "target", root_ / "data" / "halmoret" / ScanLogFileName);
  EXPECT_THROW(ScanLog log(ScanLog::defaultDirectory()), automation::Error);
  // The target must still hold its one line: a refusal that came only after opening the file for
  // truncation or appending a record would show here.
  EXPECT_EQ(lines(root_ / "elsewhere" / "target"), std::vector<std::string>{"keep"});

  // No link is involved now; the only thing wrong with this directory is that others may write in
  // it.
  fs::permissions(root_ / "elsewhere", fs::perms::others_write, fs::perm_options::add);
  EXPECT_THROW(ScanLog log((root_ / "elsewhere").string()), automation::Error) << "others may write in it";
  EXPECT_THROW(ScanLog log("relative/dir"), automation::Error);
}

TEST_F(ScanLogTest, ARelativeDataHomeIsNotUsedAndTheFoldersMissingAreMadeTheUsersAlone) {
  ::setenv("XDG_DATA_HOME", "relative", 1);
  ::setenv("HOME", root_.c_str(), 1);
  // The XDG rules have a relative data home ignored, so the path falls back to .local/share under
  // HOME, which also points into root_.
  EXPECT_EQ(ScanLog::defaultDirectory(), (root_ / ".local/share/halmoret").string());
  ScanLog log(ScanLog::defaultDirectory());
  // None of the three folders existed, so each level the log had to make is checked, not just the
  // last.
  for (const char* folder : {".local", ".local/share", ".local/share/halmoret"})
    EXPECT_EQ(mode(root_ / folder), fs::perms::owner_all) << folder;
}

TEST_F(ScanLogTest, AtItsSizeLimitTheLogIsRotatedAndEveryLineStaysWhole) {
  const std::string directory = ScanLog::defaultDirectory();
  // A log left readable by all (by hand, say) is made the user's alone.
  fs::create_directory(directory, root_);
  fs::permissions(directory, fs::perms::owner_all);
  { std::ofstream(fs::path(directory) / ScanLogFileName) << "{\"t\":0,\"event\":\"shown\",\"id\":1,\"type\":0}\n"; }
  // The file starts out with an extra read permission for others; the mode check below passes only
  // if opening the log takes it away again.
  fs::permissions(fs::path(directory) / ScanLogFileName, fs::perms::owner_read | fs::perms::owner_write | fs::perms::others_read);
  {
    // With a limit of 4096 bytes the twenty selections must overflow the file at least once, since
    // the test requires the ".1" file to exist.
    ScanLog log(directory, 4096);
    simulate({}, user("typical"), 3, 20, &log);
  }
  const fs::path file = fs::path(directory) / ScanLogFileName, old = file.string() + ".1";
  ASSERT_TRUE(fs::exists(old));
  EXPECT_LE(fs::file_size(file), 4096u);
  EXPECT_LE(fs::file_size(old), 4096u);
  for (const fs::path& p : {file, old}) EXPECT_EQ(mode(p), fs::perms::owner_read | fs::perms::owner_write) << p;
  // A record split between the old file and the new one would leave a line without its closing
  // brace in one and without its opening brace in the other.
  for (const fs::path& p : {file, old})
    for (const std::string& line : lines(p)) EXPECT_TRUE(line.starts_with("{") && line.ends_with("}")) << line;
}

// The model is what the figures and the summary stand on: the same seed
// gives the same run, and no pattern leaves it stuck.
TEST(ModelUser, TheSameSeedGivesTheSameRunAndEveryPatternLetsEveryUserFinish) {
  std::stringstream first, second;
  {
    ScanLog a(first), b(second);
    simulate({}, user("tremor"), 7, 10, &a);
    simulate({}, user("tremor"), 7, 10, &b);
  }
  EXPECT_EQ(first.str(), second.str());
  // Equal logs alone would also come from a model that ignored its seed; a neighbouring seed has
  // to give another running time.
  EXPECT_NE(simulate({}, user("tremor"), 8, 10).elapsedMs, simulate({}, user("tremor"), 7, 10).elapsedMs);

  // Step appears only with the default pattern, because the scanner refuses any other pattern with
  // step scanning.
  const ScanSettings setups[] = {
      {},
      {.mode = ScanMode::RowColumn},
      {.mode = ScanMode::Step},
      {.pattern = ScanPattern::Inverse},
      {.pattern = ScanPattern::Overscan},
      {.pattern = ScanPattern::TwoSwitch},
      {.mode = ScanMode::RowColumn, .backOutMs = 1500},
  };
  for (const ScanSettings& settings : setups)
    for (const ModelUser& u : modelUsers()) {
      // Four runs of twenty selections make the 80 named in the failure text.
      const SimulationResult r = simulateRuns(settings, u, 1, 4, 20);
      EXPECT_TRUE(r.finished) << u.name << " in mode " << static_cast<int>(settings.mode) << " pattern "
                              << static_cast<int>(settings.pattern) << ": " << r.selections << " of 80";
    }
}

TEST(ModelUser, ASlowUserAtTooShortAnIntervalSelectsWrongOftenAndAtItsBestRarely) {
  const SimulationResult hurried = simulateRuns({.intervalMs = 700}, user("slow"), 1, 4, 40);
  const Millis best = bestInterval({}, user("slow"));
  const SimulationResult paced = simulateRuns({.intervalMs = best}, user("slow"), 1, 4, 40);
  EXPECT_GT(hurried.wrongPerHundred(), 30);
  EXPECT_LT(paced.wrongPerHundred(), 10);
  EXPECT_GT(netPerMinute(paced), 2 * netPerMinute(hurried));
}

// The text is taken while the log still exists, so this relies on the records having reached the
// stream by then, not only when the log is destroyed.
std::string slowLogAt700() {
  std::stringstream lines;
  ScanLog log(lines);
  simulate({.intervalMs = 700}, user("slow"), 11, 60, &log);
  return lines.str();
}

TEST(ScanLogSummary, ALogOfTheSlowModelAtTooShortAnIntervalSuggestsTheModelsBest) {
  std::istringstream in(slowLogAt700());
  const ScanLogSummary s = summarizeScanLog(in);
  std::cout << describe(s);
  EXPECT_EQ(s.skipped, 0);
  EXPECT_EQ(s.settings.intervalMs, 700);
  EXPECT_GT(s.selections, 60) << "wrong ones too";
  // Fatal, because the optional is dereferenced a few lines further down.
  ASSERT_TRUE(s.suggestedIntervalMs) << describe(s);
  const Millis best = bestInterval({}, user("slow"));
  EXPECT_NEAR(static_cast<double>(*s.suggestedIntervalMs), static_cast<double>(best), 0.1 * static_cast<double>(best))
      << describe(s);
  // The allowance of 165 is 15 percent of 1100, so a median from 935 to 1265 ms passes.
  EXPECT_NEAR(static_cast<double>(*s.reactionMedianMs), 1100.0, 165.0) << describe(s);
  EXPECT_NE(describe(s).find("Suggested interval: "), std::string::npos);
}

TEST(ScanLogSummary, ALogCutOffMidLineIsReadUpToTheCut) {
  const std::string whole = slowLogAt700();
  // Ten characters into the match the text ends in "event":"p, so the last record loses the rest
  // of its word and its closing brace.
  const std::size_t cut = whole.rfind("\"event\":\"press\"") + 10;
  std::istringstream in(whole.substr(0, cut));
  const ScanLogSummary s = summarizeScanLog(in);
  EXPECT_EQ(s.skipped, 1);
  std::size_t selected = 0;
  // Counts the selections before the cut straight from the text, independently of the parser. When
  // nothing more is found, npos is larger than any cut and ends the loop as well.
  for (std::size_t at = whole.find("\"selected\""); at < cut; at = whole.find("\"selected\"", at + 1)) ++selected;
  EXPECT_EQ(static_cast<std::size_t>(s.selections), selected);
  EXPECT_NE(describe(s).find("1 not whole records"), std::string::npos) << describe(s);

  // Here the broken record is the only one, and a log without a single whole record is an error,
  // not an empty summary.
  std::istringstream nothing("{\"t\":1,\"ev");
  EXPECT_THROW(summarizeScanLog(nothing), automation::Error);
}

TEST(ScanLogSummary, TremorPressesSuggestAnIgnoreRepeatJustAboveTheirGap) {
  std::stringstream lines;
  {
    ScanLog log(lines);
    // At 100 ms the setting lies inside the model's range of gaps, so some second presses are
    // ignored as repeats and others get through.
    simulate({.ignoreRepeatMs = 100}, user("tremor"), 5, 40, &log);
  }
  const ScanLogSummary s = summarizeScanLog(lines);
  // The model's second press comes 30 to 200 ms after the release.
  EXPECT_GE(s.suggestedIgnoreRepeatMs, 200);
  // The longest gap is 200 ms, so the suggestion may lie at most 60 ms above it; a much larger one
  // would cost the user wanted presses.
  EXPECT_LE(s.suggestedIgnoreRepeatMs, 260);
  EXPECT_GT(s.repeatRate + s.errorRate, 0);
}

}  // namespace
}  // namespace halmoret::hostkit
