// The interactive host on Qt's offscreen platform with the real keyboard
// module: the switch reaches only what the scanner shows, and speech that
// cannot work is reported once while the session goes on.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include <QApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QWidget>

#include <halmoret/automation/halmoret_c.h>
#include <halmoret/automation/window_owner.h>
#include <halmoret/forms/application.h>
#include <halmoret/forms/switch_input.h>
#include <halmoret/forms/switch_input_c.h>
#include "refhost/interactive_session.h"
#include "refhost/keyboard_window_access.h"
#include "refhost/module_registration.h"
#include "support/speech_path.h"

namespace halmoret::refhost {
namespace {

namespace fs = std::filesystem;

constexpr std::int16_t Space = 32, Enter = 13;
// What key One sends through Communicate. Tests use it to tell a selection of key One from that of
// another key, which brings VKPressed alone.
const std::string Sentence = "όλοι μόνος πάντα άγγελος";

// Runs the event loop until `done`, or for 20 s at most.
void runUntil(const std::function<bool()>& done) {
  // This is real time, for what happens outside the session such as processes and devices. The
  // session's own clock is now_, which does not move while this waits.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < deadline) forms::runEventLoop(20);
}

using hostkit::Millis;
using hostkit::ScanStep;
using testing_support::SpeechPath;

class InteractiveSessionTest : public testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The process id keeps test processes that run side by side from sharing one registry file.
    const fs::path registry = fs::temp_directory_path() / ("halmoret-interactive-" + std::to_string(::getpid()) + ".json");
    const automation::Status registered = registerModule(HALMORET_MODULE_PATH, registry);
    ASSERT_TRUE(registered) << toString(registered.error());
  }

  // The host's mode and the scanner's are set together: Group scans by RowColumn, and any other
  // mode, Directed included, leaves the scanner on Item.
  static Options options(ScanMode mode, bool speak = false) {
    Options o;
    o.mode = mode;
    o.scan.mode = mode == ScanMode::Group ? hostkit::ScanMode::RowColumn : hostkit::ScanMode::Item;
    o.speak = speak;
    return o;
  }

  // A session on the test's clock: time passes only when the test says.
  std::unique_ptr<InteractiveSession> start(const Options& o) {
    // The session reads now_ through the fixture at each call, so assigning now_ is enough to move
    // its clock, and the session must not outlive the fixture.
    return std::make_unique<InteractiveSession>(o, [this] { return now_; });
  }
  // Time passes to `t`; the scanner's timer fires if it is due by then.
  void at(InteractiveSession& session, Millis t) {
    // Each step that falls due runs at its own time, not at `t`. For at(1600) on a new item scan,
    // the step due at 1200 runs with now_ = 1200, the next is due at 2400, and now_ ends at 1600.
    // When nextCall() is empty only the clock moves.
    while (session.nextCall() && *session.nextCall() <= t) {
      now_ = *session.nextCall();
      session.scanStep();
    }
    now_ = t;
  }

  // Space or Enter on the control that has the focus, as the user's switch.
  static void pressSwitch(InteractiveSession& session, std::int16_t key) {
    KeyboardWindow window(session.keyboard());
    // The first line of state() describes the window and carries the focus. The key goes to
    // whichever control that names, so the test does not decide which key of the keyboard gets it.
    const std::string focus = field(window.state()[0], "focus");
    ASSERT_TRUE(focus.starts_with("cmd")) << "no key has the focus: " << window.state()[0];
    window.pressKey(focus, key);
  }

  // Reads one value from a line of name=value pairs. The space before the name keeps it from
  // matching the end of a longer name, and the 2 added to its length covers that space and the
  // equals sign. A missing name gives an empty string; a value at the end of the line works too,
  // because substr cuts an oversized count.
  static std::string field(const std::string& line, const std::string& name) {
    const std::size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return {};
    const std::size_t from = at + name.size() + 2;
    return line.substr(from, line.find(' ', from) - from);
  }

  // The frames painted with the highlight, and the focus: "frmAction1 frmAction2 | focus=cmdAction1".
  static std::string highlightAndFocus(InteractiveSession& session) {
    const std::vector<std::string> state = KeyboardWindow(session.keyboard()).state();
    std::string shown;
    // Of the state's lines only frames painted in the highlight colour are kept, each cut to its
    // first word, the frame's name.
    for (const std::string& line : state)
      if (line.find(" frame ") != std::string::npos && field(line, "back") == "0x000080FF")
        shown += line.substr(0, line.find(' ')) + " ";
    return shown + "| focus=" + field(state[0], "focus");
  }

  // The first string argument of each Communicate call, in the order heard. at(0) throws if a call
  // came without one.
  static std::vector<std::string> sentences(InteractiveSession& session) {
    std::vector<std::string> said;
    for (const HostCall& call : session.components().calls())
      if (call.method == "Communicate") said.push_back(call.stringArgs.at(0));
    return said;
  }

  // Method names alone, in order; tests call clearCalls() first so that what the start of the
  // session caused is not in the list.
  static std::vector<std::string> heard(InteractiveSession& session) {
    std::vector<std::string> methods;
    for (const HostCall& call : session.components().calls()) methods.push_back(call.method);
    return methods;
  }

  // A key typed on the host's own window.
  static void typeOnHostWindow(int key) {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->windowTitle() == "Halmoret host") {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(w, &press);
        return;
      }
    // Reached only when no window has the title, so a missing host window fails the test instead
    // of passing as a key without effect.
    ADD_FAILURE() << "no host window";
  }

  Millis now_ = 0;
};

TEST_F(InteractiveSessionTest, APressDuringTheGroupHighlightChoosesTheGroupAndABounceSelectsNothing) {
  for (const std::int16_t key : {Space, Enter}) {
    SCOPED_TRACE(key == Space ? "Space" : "Enter");
    // The second pass starts a new session, and its times count from 0 again.
    now_ = 0;
    auto session = start(options(ScanMode::Group));
    ASSERT_EQ(session->highlighted(), (ScanStep{1, 1}));
    // The group step paints every frame (the hidden Next one too) and leaves
    // the focus on key One: the press must not reach it.
    EXPECT_EQ(highlightAndFocus(*session), "frmAction1 frmAction2 frmAction3 frmAction4 frmNext | focus=cmdAction1");
    session->components().clearCalls();

    at(*session, 500);
    pressSwitch(*session, key);
    EXPECT_EQ(heard(*session), std::vector<std::string>{}) << "the press reached the keyboard";
    // The press moves the scanner from the group, {1, 1}, to that group's first key, {1, 0}.
    EXPECT_EQ(session->highlighted(), (ScanStep{1, 0}));
    EXPECT_EQ(highlightAndFocus(*session), "frmAction1 | focus=cmdAction1");
    EXPECT_EQ(session->shownLines().back(), "chose group 1: its keys one by one");

    // Only 30 ms after the press that chose the group, although key One is highlighted and has the
    // focus by now.
    at(*session, 530);  // the switch bounces
    pressSwitch(*session, key);
    EXPECT_EQ(heard(*session), std::vector<std::string>{}) << "a bounce selected key One";

    // A press once key One has been seen selects it, which sends the sentence.
    at(*session, 900);
    pressSwitch(*session, key);
    EXPECT_EQ(heard(*session), (std::vector<std::string>{"VKPressed", "Communicate"}));
    EXPECT_EQ(sentences(*session), std::vector<std::string>{Sentence});
    // Goes exactly to the next due time, so that one step runs and not several.
    at(*session, *session->nextCall());
    EXPECT_EQ(session->highlighted(), (ScanStep{1, 1})) << "after a selection the scanner goes back to the group";
  }
}

TEST_F(InteractiveSessionTest, InsideTheGroupThePressSelectsTheHighlightedKeyOnly) {
  auto session = start(options(ScanMode::Group));
  at(*session, 500);
  pressSwitch(*session, Space);
  // Two intervals after the press at 500 that chose the group, the highlight has gone from key One
  // over Two to Three.
  at(*session, 500 + 2 * hostkit::DefaultIntervalMs);
  EXPECT_EQ(highlightAndFocus(*session), "frmAction3 | focus=cmdAction3");
  session->components().clearCalls();
  // Key Three has to be on show for a while first; a press right after a step counts for the key
  // before it.
  at(*session, now_ + 400);
  pressSwitch(*session, Space);
  EXPECT_EQ(heard(*session), std::vector<std::string>{"VKPressed"});
  EXPECT_EQ(session->shownLines().back(), "selected item 3");
}

TEST_F(InteractiveSessionTest, AHeldSwitchSelectsOnceAtTheDownAndTheHighlightStaysUntilTheRelease) {
  auto session = start(options(ScanMode::Item));
  // The step at 1200 brought key Two, so it has been on show for 400 ms when the switch goes down.
  at(*session, 1600);
  const ScanStep held{2, 0};
  ASSERT_EQ(session->highlighted(), held);
  KeyboardWindow window(session->keyboard());
  session->components().clearCalls();
  // Down and up are sent apart here, unlike in pressSwitch, so that time can pass between them.
  window.keyDown("cmdAction2", Space);
  EXPECT_EQ(heard(*session), std::vector<std::string>{"VKPressed"});
  EXPECT_EQ(session->shownLines().back(), "selected item 2");
  EXPECT_EQ(session->nextCall(), std::nullopt) << "no step while the switch is held";
  // No step is due while the switch is held, so this moves only the clock, by 3000 ms.
  at(*session, 4600);
  window.keyUp("cmdAction2", Space);
  EXPECT_EQ(heard(*session), std::vector<std::string>{"VKPressed"}) << "the release selected again";
  // The full interval is counted from the release, not from the press or from the step that was
  // due before it.
  EXPECT_EQ(session->nextCall(), 4600 + hostkit::DefaultIntervalMs);
  at(*session, *session->nextCall());
  EXPECT_EQ(session->highlighted(), (ScanStep{1, 0})) << "scanning goes on after the release, from the first key";
}

TEST_F(InteractiveSessionTest, APressOnAKeyJustShownSelectsTheKeyTheUserWasLookingAt) {
  auto session = start(options(ScanMode::Item));
  session->components().clearCalls();
  // At time 0 there is no earlier key the press could have been meant for, so it is dropped.
  pressSwitch(*session, Space);  // key One has just appeared, nothing came before it
  EXPECT_EQ(heard(*session), std::vector<std::string>{});
  at(*session, 1210);  // key Two was sent 10 ms ago: the screen was still showing key One
  pressSwitch(*session, Space);
  // Communicate shows that key One was selected, though key Two had the highlight when the press
  // came.
  EXPECT_EQ(heard(*session), (std::vector<std::string>{"VKPressed", "Communicate"}));
  const std::vector<std::string> lines = session->shownLines();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "selected item 1"), lines.end());
}

TEST_F(InteractiveSessionTest, ClosingTheKeyboardStopsScanningOnceAndTheHostWindowBringsItBack) {
  auto session = start(options(ScanMode::Item));
  at(*session, 1500);
  // Configuring the keyboard as Invisible hides its window, which the host treats as the user
  // closing it.
  ASSERT_TRUE(session->keyboard().invoke("Configuration", "Configure",
                                         {automation::Arg::byValue(std::string("Invisible")),
                                          automation::Arg::byValue(std::string())}));
  EXPECT_FALSE(session->scanning());
  EXPECT_EQ(session->nextCall(), std::nullopt);
  at(*session, 20000);
  const std::vector<std::string> lines = session->shownLines();
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("failed") != l.npos; }),
            0) << "an error at every step";
  EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                          [](const std::string& l) { return l.starts_with("the keyboard was closed"); }),
            1);
  // V on the host's window shows the keyboard again, and scanning starts over from the first key.
  typeOnHostWindow(Qt::Key_V);
  EXPECT_TRUE(session->scanning());
  EXPECT_EQ(session->highlighted(), (ScanStep{1, 0}));
  EXPECT_TRUE(KeyboardWindow(session->keyboard()).state()[0].starts_with("window visible=true"));
}

TEST_F(InteractiveSessionTest, WithADeviceSwitchSpacesTypedOnTheKeyboardSelectNothingAndTheDeviceSelects) {
  std::string pattern = (fs::temp_directory_path() / "hm-dev-XXXXXX").string();
  const fs::path dir = ::mkdtemp(pattern.data());
  const fs::path fifo = dir / "event0";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Opened before the session starts, so the switch finds its device at once and a FIFO open does
  // not block here.
  const int writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
  Options o = options(ScanMode::Item);
  o.device = {.device = fifo.string(), .selectCodes = {KEY_SPACE}, .moveCodes = {}, .grab = false, .retryMs = 10};
  auto session = start(o);
  at(*session, 1600);
  session->components().clearCalls();
  // With a device as the switch, neither of the keys that otherwise act as one may select. Key Two
  // is highlighted and has been on show for 400 ms, so the timing would not have stopped them.
  for (const std::int16_t key : {Space, Enter, Space}) pressSwitch(*session, key);
  EXPECT_EQ(heard(*session), std::vector<std::string>{}) << "typing on the keyboard selected";

  // A press and a release whose time fields stay zero. They must select the key highlighted at
  // 1600, which is item 2.
  for (const int value : {1, 0}) {
    input_event e{};
    e.type = EV_KEY;
    e.code = KEY_SPACE;
    e.value = value;
    ASSERT_EQ(::write(writer, &e, sizeof e), static_cast<ssize_t>(sizeof e));
  }
  // The records arrive through the event loop in real time, while now_ stays at 1600 and the
  // highlight with it.
  runUntil([&] { return !heard(*session).empty(); });
  EXPECT_EQ(heard(*session), std::vector<std::string>{"VKPressed"});
  EXPECT_EQ(session->shownLines().back(), "selected item 2");
  // The session goes first, so it does not see its device vanish when the writer closes and the
  // directory is removed.
  session.reset();
  ::close(writer);
  fs::remove_all(dir);
}

// The public call a host with a switch of its own delivers selections with,
// on a directed keyboard (no scanner of the host's takes the keys first).
TEST_F(InteractiveSessionTest, PressFocusedKeyActsOnTheFocusedKeyWithoutTheWindowFocusAndRefusesWhatItCannot) {
  auto session = start(options(ScanMode::Directed));
  automation::Object& keyboard = session->keyboard();
  // The window's handle is asked of the keyboard itself; both forms of the call below find the
  // window by it.
  const std::int32_t hWnd = keyboard.invoke(automation::windowOwnerInterface().name, "hWnd", {}).value().toI4();
  const std::string identity = "{A3C51E07-6D2B-4B8F-9E14-7F0D2C6B5A13}";
  session->components().clearCalls();
  // The host's window is the active one; key One has the focus inside the
  // keyboard's (directed scanning starts there).
  QWidget* host = nullptr;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->windowTitle() == "Halmoret host") host = w;
  ASSERT_NE(host, nullptr);
  // With the host's window active the keyboard's cannot be, so the presses that follow show that
  // only the focus inside the keyboard's window counts.
  host->activateWindow();
  runUntil([&] { return QApplication::activeWindow() == host; });
  ASSERT_EQ(QApplication::activeWindow(), host);
  // The same action is tried through C++ and then through C, where success is the return value 0
  // and a refusal is an error number.
  forms::pressFocusedKey(hWnd, 32);
  EXPECT_EQ(sentences(*session), std::vector<std::string>{Sentence});
  EXPECT_EQ(halmoret_forms_press_focused_key(hWnd, 13), 0);
  EXPECT_EQ(sentences(*session), (std::vector<std::string>{Sentence, Sentence})) << "Enter as well";
  // The Next key asks for the next keyboard.
  ASSERT_TRUE(keyboard.invoke("clsLindquay", "NextVK", {automation::Arg::byValue(identity)}));
  // Drops the two sentences and whatever NextVK caused, so that only the Next key's own call is
  // compared.
  session->components().clearCalls();
  EXPECT_EQ(halmoret_forms_press_focused_key(hWnd, 32), 0);
  EXPECT_EQ(heard(*session), std::vector<std::string>{"VKGoNext"});

  EXPECT_EQ(halmoret_forms_press_focused_key(hWnd, 65), 5) << "only Space and Enter";
  // The key is valid here and only the handle is wrong, so the number tells a missing window from
  // a refused key.
  EXPECT_EQ(halmoret_forms_press_focused_key(hWnd + 1000, 32), 91) << "no such window";
  ASSERT_TRUE(keyboard.invoke("Configuration", "Configure",
                              {automation::Arg::byValue(std::string("Invisible")), automation::Arg::byValue(std::string())}));
  // The handle still belongs to the keyboard, so a hidden window gives 5 and not the 91 of an
  // unknown one.
  EXPECT_EQ(halmoret_forms_press_focused_key(hWnd, 32), 5) << "a hidden window";
  // Read straight after the refused call, whose message it is.
  EXPECT_STREQ(halmoret_error_text(), "pressFocusedKey: the window frmHalmoret is hidden");
}

TEST_F(InteractiveSessionTest, PlusAndMinusOnTheHostWindowChangeTheSpeedDuringUse) {
  auto session = start(options(ScanMode::Item));
  typeOnHostWindow(Qt::Key_Plus);
  EXPECT_EQ(session->shownLines().back(), "interval 960 ms");
  // The wait already running is shortened too: the first step moves from 1200 to 960 while the
  // clock still stands at 0.
  EXPECT_EQ(session->nextCall(), 960);
  typeOnHostWindow(Qt::Key_Minus);
  typeOnHostWindow(Qt::Key_Minus);
  // The steps fit a factor of 1.25: one plus takes 1200 to 960, and two minuses go back to 1200
  // and on to 1500.
  EXPECT_EQ(session->shownLines().back(), "interval 1500 ms");
}

// Without a sound device espeak-ng writes the sound library's complaints and
// its own, and still exits 0.
constexpr const char* NoSoundDevice =
    "echo \"ALSA lib confmisc.c:855:(parse_card) cannot find card '0'\" >&2\n"
    "echo \"ALSA lib pcm.c:2666:(snd_pcm_open_noupdate) Unknown PCM default\" >&2\n"
    "echo 'error: No such file or directory' >&2\n";

// The lines the host wrote itself, without the platform's own warnings.
std::string ourLines(const std::string& standardError) {
  // Filters by the host's own prefix, so warnings from Qt or the system do not upset the
  // comparison. Each kept line gets its newline back, which getline removed.
  std::istringstream in(standardError);
  std::string ours;
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("halmoret-host: ")) ours += line + "\n";
  return ours;
}

TEST_F(InteractiveSessionTest, SpeechThatCannotWorkIsReportedOnceAndTheSessionGoesOn) {
  struct Row {
    const char* name;
    const char* fake;  // nullptr: no espeak-ng on PATH
    const char* message;
  };
  // The message for the second row quotes the last line of standard error, not the sound library's
  // complaints before it. The third row writes nothing there, so its message gives the exit
  // status.
  const Row rows[] = {
      {"missing", nullptr, "espeak-ng is not installed (not found on PATH); sentences are shown, not spoken"},
      {"no sound device", NoSoundDevice,
       "espeak-ng cannot speak (is there a sound device?): error: No such file or directory; sentences are shown, "
       "not spoken"},
      {"failing", "exit 3\n", "espeak-ng cannot speak (is there a sound device?): exit status 3; sentences are "
                              "shown, not spoken"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    SpeechPath path;
    if (row.fake) path.fake(row.fake);
    // Capturing starts before the session and is read after the block has destroyed it, so
    // anything the session writes at its start or end is compared as well.
    testing::internal::CaptureStderr();
    {
      now_ = 0;
      auto started = start(options(ScanMode::Item, true));
      InteractiveSession& session = *started;
      at(session, 400);
      pressSwitch(session, Space);
      auto reported = [&] {
        const std::vector<std::string> lines = session.shownLines();
        return std::find(lines.begin(), lines.end(), row.message) != lines.end();
      };
      runUntil(reported);
      // Still before the first key's interval ends, and 400 ms after the first press, so it
      // selects key One again and sends a second sentence.
      at(session, 800);
      pressSwitch(session, Space);  // a second sentence, after the report
      // Leaves time for a second attempt to speak or a second report to show up, if the host
      // wrongly made one.
      forms::runEventLoop(100);
      at(session, *session.nextCall());
      EXPECT_EQ(session.highlighted(), (ScanStep{1, 0})) << "the scanner went on";
      EXPECT_EQ(sentences(session), (std::vector<std::string>{Sentence, Sentence}));
      const std::vector<std::string> lines = session.shownLines();
      EXPECT_EQ(std::count(lines.begin(), lines.end(), row.message), 1);
      // Both sentences appear in the host's window although neither could be spoken.
      EXPECT_EQ(std::count(lines.begin(), lines.end(), "sentence: " + Sentence), 2);
    }
    EXPECT_EQ(ourLines(testing::internal::GetCapturedStderr()), "halmoret-host: " + std::string(row.message) + "\n");
    if (row.fake) {
      // The fake notes one argument to a line. A single set of them means the second sentence did
      // not start espeak-ng again.
      EXPECT_EQ(path.ran(), "-v\nel\n" + Sentence + "\n") << "run once, then no more";
    }
  }
}

TEST_F(InteractiveSessionTest, SpeechGetsEachSentenceAsOneArgumentInOrder) {
  SpeechPath path;
  path.fake("");
  testing::internal::CaptureStderr();
  auto started = start(options(ScanMode::Item, true));
  InteractiveSession& session = *started;
  at(session, 400);
  pressSwitch(session, Space);
  at(session, 800);
  pressSwitch(session, Enter);
  // Waits for the length two runs must reach, then compares the text, so a wrong order or content
  // fails at the comparison and not by waiting.
  runUntil([&] { return path.ran().size() >= 2 * ("-v\nel\n" + Sentence + "\n").size(); });
  // The sentence has spaces in it but fills a single line, which shows that it was passed as one
  // argument.
  EXPECT_EQ(path.ran(), "-v\nel\n" + Sentence + "\n-v\nel\n" + Sentence + "\n");
  EXPECT_EQ(ourLines(testing::internal::GetCapturedStderr()), "");
}

TEST_F(InteractiveSessionTest, AuditoryScanningSpeaksEachHighlightedKeyAndTheKeyChosenInTheCueVoice) {
  SpeechPath path;
  path.fake("");
  Options o = options(ScanMode::Item);
  // `speak` stays false, so what the fake records comes from the highlighted and chosen keys
  // alone.
  o.speakItems = true;
  o.cueVoice = "el+f2";
  auto session = start(o);
  const std::string cue = "-v\nel+f2\n-s\n220\n-a\n60\n";
  // The first cue must have run before the clock moves on, which fixes the order of the runs in
  // the record.
  runUntil([&] { return path.ran() == cue + "Ένα\n"; });
  at(*session, 1200);
  runUntil([&] { return path.ran() == cue + "Ένα\n" + cue + "Δύο\n"; });
  at(*session, 1600);
  pressSwitch(*session, Space);
  // Waits for anything new, whatever it is; the pause after it lets a further, unwanted run show
  // up before the whole record is compared.
  runUntil([&] { return path.ran().size() > (cue + "Ένα\n" + cue + "Δύο\n").size(); });
  forms::runEventLoop(100);
  EXPECT_EQ(path.ran(), cue + "Ένα\n" + cue + "Δύο\n" + cue + "Δύο\n") << "the key chosen; sentences are not spoken";
}

}  // namespace
}  // namespace halmoret::refhost
