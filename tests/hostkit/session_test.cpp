// The kit's session through C++ and C, with the keyboard's classes in the
// process and a device switch on a pipe of input_event records: key One's
// sentence from the switch, shown and spoken once; a hold that brings a
// closed keyboard back and a shorter one that does not; what the C face
// reads of its configuration (whole members only) and what it refuses.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTimer>
#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/error.h>
#include <halmoret/forms/application.h>
#include <halmoret/hostkit/session.h>
#include <halmoret/hostkit/session_c.h>

#include "components/classes.h"

namespace halmoret::hostkit {
namespace {

namespace fs = std::filesystem;
const std::string Sentence = "όλοι μόνος πάντα άγγελος";  // key One's

// Runs the event loop until `done`, failing the test after 20 s.
void runUntil(const std::function<bool()>& done, const std::string& what) {
  // The steady clock keeps the limit right if the system time is changed. A failed ASSERT leaves
  // this function only, so the calling test goes on to its next line.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    ASSERT_LT(std::chrono::steady_clock::now(), deadline) << "no " << what << " within 20 s";
    forms::runEventLoop(10);
  }
}

// The tests play the device by writing key records into a FIFO, and the session reads them when
// the event loop runs. What the session reports, shows and speaks lands in three separate lists.
class SessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (automation::ClassInfo& c : components::classes()) automation::ClassTable::process().add(std::move(c));
    // mkdtemp replaces the X characters in place, so it needs a writable string.
    std::string pattern = (fs::temp_directory_path() / "hm-session-XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    fifo = folder / "event0";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // On Linux, opening a FIFO for reading and writing does not wait for a reader. The descriptor
    // also keeps a write end open, so the session's reader does not meet an end of file between
    // two records.
    writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
    settings.scan.intervalMs = 5000;  // key One stays highlighted
    settings.scan.ignoreRepeatMs = 0;  // a press at once counts
    // The hold test is built around this limit: 200 stays under it, and the wait of 600 after the
    // release goes past it.
    settings.recallHoldMs = 500;
    settings.speak = true;
  }
  void TearDown() override {
    ::close(writer);
    fs::remove_all(folder);
    for (const automation::ClassInfo& c : components::classes()) automation::ClassTable::process().remove(c.progId);
  }
  // Sends one key record for the space key, with 1 for down and 0 for up. The `::` is needed
  // because this method hides the system call of the same name.
  void write(int value) {
    input_event e{};
    e.type = EV_KEY;
    e.code = KEY_SPACE;
    e.value = value;
    ASSERT_EQ(::write(writer, &e, sizeof e), static_cast<ssize_t>(sizeof e));
  }
  // Gives a session that already has its voice and keyboard. Its callbacks hold `this`, so the
  // session must end before the fixture does; the tests keep it in a local, which is gone before
  // TearDown closes the pipe.
  std::unique_ptr<Session> open() {
    auto session = std::make_unique<Session>(
        settings, SessionOptions{.report = [this](SessionLine, const std::string& line) { lines.push_back(line); },
                                 .sentence = [this](const std::string& s) { sentences.push_back(s); },
                                 .device = DeviceSwitchConfig{.device = fifo.string(), .selectCodes = {KEY_SPACE},
                                                              .moveCodes = {}, .axes = {}, .retryMs = 10}});
    session->setVoice({.speak = [this](const std::string& s) { spoken.push_back(s); }});
    session->setKeyboard(automation::CreateObject(keyboardProgId(settings.mode)).value());
    return session;
  }

  fs::path folder, fifo;
  int writer = -1;
  Settings settings;
  // `lines` comes from the report callback, `sentences` from the sentence callback and `spoken`
  // from the voice, so showing and speaking can be checked apart.
  std::vector<std::string> lines, sentences, spoken;
};

TEST_F(SessionTest, ThePressOfTheDeviceSwitchOnKeyOneGivesItsSentenceShownAndSpokenOnce) {
  auto session = open();
  EXPECT_TRUE(session->scanning());
  // Both records wait in the pipe until the event loop runs, so the press and its release are read
  // close together.
  write(1);
  write(0);
  runUntil([&] { return !sentences.empty(); }, "sentence");
  // Runs on after the first sentence so that a second one, shown or spoken, would have time to
  // arrive and break the exact comparisons.
  forms::runEventLoop(50);
  EXPECT_EQ(sentences, std::vector<std::string>{Sentence});
  EXPECT_EQ(spoken, std::vector<std::string>{Sentence});
}

TEST_F(SessionTest, AHoldBringsTheClosedKeyboardBackAndAShorterOneDoesNot) {
  auto session = open();
  session->keyboardClosed();
  EXPECT_FALSE(session->scanning());
  write(1);
  // The key is down for 200 of the 500 that a recall needs.
  forms::runEventLoop(200);
  write(0);
  // Waiting longer than the whole recall hold catches a hold timer that the release failed to
  // stop.
  forms::runEventLoop(600);
  EXPECT_FALSE(session->scanning()) << "a press shorter than the recall hold brought the keyboard back";
  EXPECT_TRUE(sentences.empty()) << "a press while the keyboard was closed selected";
  // The key stays down until scanning returns, so here the hold itself brings the keyboard back,
  // not the release.
  write(1);
  runUntil([&] { return session->scanning(); }, "keyboard back");
  EXPECT_EQ(lines.back(), "the keyboard is back: scanning again");
  write(0);
}

TEST_F(SessionTest, WhatItRefusesIsError5) {
  // The unknown name must be refused by the constructor, and the error text must repeat it so that
  // a user can find the bad setting.
  settings.switchSelect = "KEY_NOPE";
  settings.switchDevice = fifo.string();
  try {
    Session bad(settings);
    FAIL() << "a bad switch code was taken";
  } catch (const automation::Error& e) {
    EXPECT_EQ(e.number(), 5);
    EXPECT_NE(e.description().find("KEY_NOPE"), std::string::npos) << e.description();
  }
  settings.switchSelect = "KEY_SPACE";
  // The corrected settings are accepted. Until a keyboard is set, asking for it throws; the first
  // one is taken and a second is refused with 5.
  Session session(settings);
  EXPECT_THROW(session.keyboard(), automation::Error);
  session.setKeyboard(automation::CreateObject("Halmoret.Scannable").value());
  try {
    session.setKeyboard(automation::CreateObject("Halmoret.Scannable").value());
    FAIL() << "a second keyboard was taken";
  } catch (const automation::Error& e) {
    EXPECT_EQ(e.number(), 5);
  }
}

// The C face: the configuration's size says which members are read.
struct Heard {
  std::vector<std::string> lines;
};
// Without a context the callback has no Heard to write to, so such calls are counted here. Each
// row sets it back to 0.
int linesWithoutContext = 0;
// A plain function, since the C face takes a function pointer and cannot carry a lambda's
// captures; the context stands in for them.
void heardLine(void* context, int32_t, const char* line) {
  if (!context) ++linesWithoutContext;
  else static_cast<Heard*>(context)->lines.push_back(line);
}

TEST_F(SessionTest, TheCFaceReadsWholeMembersOnlyAndRefusesASizeInsideOne) {
  halmoret_settings* cSettings = nullptr;
  ASSERT_EQ(halmoret_settings_open(&cSettings), 0);
  // A device that is missing: opening it says so, a line for on_line.
  ASSERT_EQ(halmoret_settings_set(cSettings, "switch-device", (folder / "none").c_str()), 0);
  struct Row {
    std::size_t size;
    std::int32_t status;
    bool lineHeard;     // on_line called, with the context
    bool contextless;   // on_line called without it: the size ends before the context
  };
  // Each of these is the offset just past a member. With 8-byte pointers and `settings` at offset
  // 8, `throughSettings` is 16, and the row adding 4 gives 20, which ends inside a member and is
  // refused.
  const std::size_t throughSettings = offsetof(halmoret_session_config, settings) + sizeof(void*);
  const std::size_t throughLine = offsetof(halmoret_session_config, on_line) + sizeof(void*);
  // A size is accepted when it ends exactly after a member and reaches at least through
  // `settings`. The first row covers the size field alone, so it is refused.
  for (const Row row : {Row{sizeof(std::uint32_t), 5, false, false}, Row{throughSettings, 0, false, false},
                        Row{throughSettings + 4, 5, false, false}, Row{throughLine - 1, 5, false, false},
                        Row{throughLine, 0, false, true}, Row{sizeof(halmoret_session_config), 0, true, false},
                        // From a newer header than this library's: refused, as the kit's other structures.
                        Row{sizeof(halmoret_session_config) + 16, 5, false, false}}) {
    SCOPED_TRACE("size " + std::to_string(row.size));
    Heard heard;
    linesWithoutContext = 0;
    // All rows fill in the same members and differ only in the size. With `throughSettings` the
    // line callback is set but must stay unused, because it lies beyond the size given.
    halmoret_session_config config{.size = static_cast<std::uint32_t>(row.size), .settings = cSettings,
                                   .on_line = heardLine, .on_sentence = nullptr, .context = &heard};
    halmoret_session* session = nullptr;
    ASSERT_EQ(halmoret_session_open(&config, &session), row.status) << halmoret_error_text();
    if (row.status != 0) {
      // A refused open leaves the handle null, so there is nothing to close before the next row.
      EXPECT_EQ(session, nullptr);
      continue;
    }
    halmoret_object* keyboard = nullptr;
    ASSERT_EQ(halmoret_create_object("Halmoret.Scannable", &keyboard), 0);
    EXPECT_EQ(halmoret_session_set_keyboard(session, keyboard), 0) << halmoret_error_text();
    // Checked after the keyboard is set, when the missing device has been reported.
    EXPECT_EQ(!heard.lines.empty(), row.lineHeard);
    EXPECT_EQ(linesWithoutContext > 0, row.contextless);
    halmoret_release(keyboard);
    halmoret_session_close(session);
  }
  // The rows share these settings, so they are closed after the last session.
  halmoret_settings_close(cSettings);
}

TEST_F(SessionTest, TheCFaceRunsUntilQuitRefusesNullsAndOtherThreads) {
  halmoret_settings* cSettings = nullptr;
  ASSERT_EQ(halmoret_settings_open(&cSettings), 0);
  halmoret_session_config config{.size = sizeof config, .settings = nullptr, .on_line = nullptr,
                                 .on_sentence = nullptr, .context = nullptr};
  halmoret_session* session = nullptr;
  EXPECT_EQ(halmoret_session_open(&config, &session), 5) << "no settings";
  EXPECT_EQ(halmoret_session_open(nullptr, &session), 5);
  config.settings = cSettings;
  std::int32_t elsewhere = 0;
  // The join comes before the result is read, so the two threads do not touch it at once. The same
  // configuration is accepted on the test's own thread below, so the thread is what brings the
  // 1000.
  std::thread([&] { elsewhere = halmoret_session_open(&config, &session); }).join();
  EXPECT_EQ(elsewhere, 1000);
  // Covers the three refusals above: none of them may leave a handle behind.
  EXPECT_EQ(session, nullptr);
  ASSERT_EQ(halmoret_session_open(&config, &session), 0);
  EXPECT_EQ(halmoret_session_set_keyboard(session, nullptr), 5);
  std::int32_t code = -1;
  // The zero timer fires only once the event loop runs, so the quit arrives inside the run call
  // below instead of before it.
  QTimer::singleShot(0, [&] { halmoret_session_quit(session, 7); });
  EXPECT_EQ(halmoret_session_run(session, &code), 0);
  // `code` began as -1, so the 7 can only have come through the run call from the quit.
  EXPECT_EQ(code, 7);
  EXPECT_EQ(halmoret_session_run(nullptr, &code), 5);
  halmoret_session_close(session);
  halmoret_settings_close(cSettings);
}

}  // namespace
}  // namespace halmoret::hostkit
