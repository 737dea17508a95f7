// The settings file as a hostile machine leaves it: rows of "what is at
// host.json -> the line loading gives, the line saving gives, and what must
// still be there after". Nothing is written through a link to anything but a
// regular file of this user, nothing blocks, and a file the kit cannot read
// is never overwritten.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <set>
#include <sstream>

#include <halmoret/hostkit/settings.h>

namespace halmoret::hostkit {
namespace {

namespace fs = std::filesystem;
using std::chrono::steady_clock;

// Puts loadSettings and saveSettings through a table of file-system situations. Each row has a
// function that builds the situation, the reason both calls should give, and a check of what is
// left on disk. The fixture supplies a temporary folder, emptied before each row so that none sees
// an earlier one's files. Both calls run through atOnce, which turns a hang into a failed row.
// Between them interval is set to 960, a value no row's file contains, so a save that went through
// can be recognised.
constexpr uid_t OtherUser = 65534;  // nobody

class SettingsFileRowsTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "halmoret-settings-rows-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Link targets are made directly in here and host.json in a subfolder, so a listing of the
  // subfolder shows only host.json and whatever a save leaves beside it.
  fs::path dir_;
};

// A file that cannot be opened reads as an empty string.
std::string contents(const fs::path& path) {
  std::ostringstream text;
  text << std::ifstream(path, std::ios::binary).rdbuf();
  return text.str();
}
void write(const fs::path& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

std::set<std::string> entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The mode bits of `path` itself (a link is not followed).
mode_t kindAt(const fs::path& path) {
  struct stat st {};
  // 0 stands for a path that cannot be examined; it equals none of the S_IF kinds the rows compare
  // with.
  return ::lstat(path.c_str(), &st) == 0 ? (st.st_mode & S_IFMT) : 0;
}

// Runs `body` with a deadline: a load or save that blocks (in open() on a
// FIFO, say) is released by opening the FIFOs of the row for writing, and
// fails the row.
void atOnce(const std::function<void()>& body, const std::vector<fs::path>& fifos) {
  const auto start = steady_clock::now();
  // launch::async forces a separate thread. A deferred task would run only inside get(), where no
  // deadline could interrupt it.
  auto done = std::async(std::launch::async, body);
  if (done.wait_for(std::chrono::seconds(5)) == std::future_status::timeout) {
    ADD_FAILURE() << "blocked for 5 s";
    // Opening a FIFO for writing releases a reader stuck in open(), and closing it again gives
    // that reader end of file. With O_NONBLOCK the open fails at once when no reader is waiting,
    // so the attempt is repeated every 50 ms until the body ends.
    while (done.wait_for(std::chrono::milliseconds(50)) == std::future_status::timeout)
      for (const fs::path& fifo : fifos)
        if (const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK); fd >= 0) ::close(fd);
  }
  // Also rethrows whatever the body threw.
  done.get();
  // Stricter than the 5 s deadline: a call that returns by itself after 3 s was not stuck, but
  // still fails the row.
  EXPECT_LT(steady_clock::now() - start, std::chrono::seconds(1)) << "not at once";
}

TEST_F(SettingsFileRowsTest, ALinkIsFollowedOnlyToARegularFileOfTheUserAndAnUnreadableFileIsNeverOverwritten) {
  const fs::path folder = dir_ / "halmoret";
  const fs::path host = folder / "host.json";
  // 2 << 20 is 2,097,152 bytes of padding in otherwise valid JSON, so the size is the only ground
  // for refusing it.
  const std::string big = "{\"interval\": 1500, \"pad\": \"" + std::string(2 << 20, 'x') + "\"}";
  struct Row {
    const char* name;
    std::function<void()> make;  // what is at host.json
    std::string why;             // "" : read and written; else the line after "FILE: "
    std::function<void()> check;  // what must hold after saving
    bool needsRoot = false;
  };
  // The lambdas capture by reference and run only when the loop calls them, so nothing is created
  // while the table is being built.
  const Row rows[] = {
      {"a link to a regular file of the user's: written through",
       [&] {
         write(dir_ / "mine.json", R"({"hold": 250, "unknown": [1, 2]})");
         fs::create_symlink(dir_ / "mine.json", host);
       },
       "",
       [&] {
         // A save that renamed a new file over host.json would leave a regular file here and the
         // target unchanged.
         EXPECT_EQ(kindAt(host), S_IFLNK) << "the link was replaced";
         const std::string saved = contents(dir_ / "mine.json");
         EXPECT_NE(saved.find("\"interval\": 960"), std::string::npos) << saved;
         EXPECT_NE(saved.find("\"hold\": 250"), std::string::npos) << saved;
         EXPECT_NE(saved.find("\"unknown\""), std::string::npos) << saved;
       }},
      {"a link to a device",
       [&] {
         // Device 1,5 is Linux's /dev/zero, which never reaches an end when read. Making a node
         // needs privilege; without it a link to the real device stands in, so the check resolves
         // the whole chain with canonical().
         if (::mknod((dir_ / "zero").c_str(), S_IFCHR | 0666, ::makedev(1, 5)) != 0)
           fs::create_symlink("/dev/zero", dir_ / "zero");
         fs::create_symlink(dir_ / "zero", host);
       },
       "is a link to a device, not a regular file", [&] { EXPECT_EQ(kindAt(fs::canonical(dir_ / "zero")), S_IFCHR); }},
      {"a link to a FIFO",
       [&] {
         ASSERT_EQ(::mkfifo((dir_ / "fifo").c_str(), 0600), 0);
         fs::create_symlink(dir_ / "fifo", host);
       },
       "is a link to a FIFO, not a regular file", [&] { EXPECT_EQ(kindAt(dir_ / "fifo"), S_IFIFO); }},
      {"a dangling link", [&] { fs::create_symlink(dir_ / "gone.json", host); }, "is a link to nothing",
       [&] { EXPECT_FALSE(fs::exists(dir_ / "gone.json")) << "made through the link"; }},
      {"a link to another user's file",
       [&] {
         // 100 is a valid interval, so nothing but the owner can cause the refusal.
         write(dir_ / "theirs.json", R"({"interval": 100})");
         ASSERT_EQ(::chown((dir_ / "theirs.json").c_str(), OtherUser, OtherUser), 0);
         fs::create_symlink(dir_ / "theirs.json", host);
       },
       "is a link to a file of another user (uid 65534)",
       [&] { EXPECT_EQ(contents(dir_ / "theirs.json"), R"({"interval": 100})"); }, true},
      {"another user's file",
       [&] {
         write(host, R"({"interval": 100})");
         ASSERT_EQ(::chown(host.c_str(), OtherUser, OtherUser), 0);
       },
       "is a file of another user (uid 65534)", [&] { EXPECT_EQ(contents(host), R"({"interval": 100})"); }, true},
      {"a folder", [&] { fs::create_directory(host); }, "is a folder, not a regular file",
       [&] { EXPECT_TRUE(fs::is_directory(host) && fs::is_empty(host)); }},
      {"a FIFO", [&] { ASSERT_EQ(::mkfifo(host.c_str(), 0600), 0); }, "is a FIFO, not a regular file",
       [&] { EXPECT_EQ(kindAt(host), S_IFIFO); }},
      {"a trailing comma", [&] { write(host, R"({"interval": 1500, "hold": 250,})"); },
       "is not a JSON object of settings", [&] { EXPECT_EQ(contents(host), R"({"interval": 1500, "hold": 250,})"); }},
      {"a 2 MiB object", [&] { write(host, big); }, "is larger than 1 MiB", [&] { EXPECT_EQ(contents(host), big); }},
      {"a key twice", [&] { write(host, R"({"interval": 1500, "interval": 900})"); },
       "has the key \"interval\" twice", [&] { EXPECT_EQ(contents(host), R"({"interval": 1500, "interval": 900})"); }},
  };
  const bool root = ::geteuid() == 0;
  std::vector<std::string> skipped;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    if (row.needsRoot && !root) {
      skipped.push_back(row.name);
      continue;
    }
    for (const auto& entry : fs::directory_iterator(dir_)) fs::remove_all(entry.path());
    fs::create_directory(folder);
    row.make();
    // Taken after make(), so it already includes host.json; a temporary file left by a refused
    // save would make the later listing differ.
    const std::set<std::string> before = entries(folder);
    // The two places where a row may put a FIFO. In rows without one, the open either fails or
    // touches a file without writing to it.
    const std::vector<fs::path> fifos = {host, dir_ / "fifo"};
    Settings settings;
    std::vector<std::string> lines;
    std::string saved;
    atOnce([&] { lines = loadSettings(host, settings); }, fifos);
    // Set after loading, so that the file's own interval cannot replace it before the save.
    setSetting(settings, "interval", "960");
    atOnce([&] { saved = saveSettings(host, settings, {"interval"}); }, fifos);
    if (row.why.empty()) {
      EXPECT_EQ(lines, std::vector<std::string>{host.string() + ": unknown setting \"unknown\": ignored"});
      EXPECT_EQ(saved, "");
      EXPECT_EQ(settings.scan.holdMs, 250) << "the file was not read";
    } else {
      // Loading and saving give the same reason, but only loading adds that the defaults are used.
      EXPECT_EQ(lines, std::vector<std::string>{host.string() + ": " + row.why + ": the defaults are used"});
      EXPECT_EQ(saved, host.string() + ": " + row.why);
      EXPECT_EQ(entries(folder), before) << "something was written beside it";
    }
    row.check();
  }
  // Skipping waits until the loop is over, so the rows that need no root have already been
  // checked.
  if (!skipped.empty()) GTEST_SKIP() << "rows that need root to give a file to another user: " << skipped.size();
}

}  // namespace
}  // namespace halmoret::hostkit
