// The kit's speaker: through a real speech-dispatcher the test starts in a
// folder of its own (sentences in order and never dropped, cues replaced by
// the next, the text's language), through espeak-ng where no service runs
// (a fake on PATH that logs its arguments), and what it does with a service
// or an espeak-ng that hangs, floods or answers garbage: the host keeps its
// pace and its size, says so once, and speaks on by other means.

#include <gtest/gtest.h>

#include <QStandardPaths>
#include <QTimer>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <halmoret/automation/error.h>
#include <halmoret/forms/application.h>
#include <halmoret/hostkit/speaker.h>
#include <halmoret/hostkit/speaker_c.h>
#include <halmoret/automation/halmoret_c.h>
#include "support/speech_path.h"
#include "speech_service.h"

namespace halmoret::hostkit {
namespace {

using namespace std::chrono_literals;
using testing_support::SpeechPath;

// Runs the event loop until `done`, or for 20 s at most.
void runUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < deadline) forms::runEventLoop(20);
}

// How much the host may grow while what speaks floods it. AddressSanitizer
// keeps freed memory (its quarantine, 256 MiB and its bookkeeping), so the
// bound is checked in the plain build only.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool CheckGrowth = false;
#else
constexpr bool CheckGrowth = true;
#endif
constexpr long GrowthBoundKiB = 20 * 1024;

// The host's resident memory, in KiB.
long residentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  return -1;
}

// Each test with PATH and the speech service's address of its own (the
// services and SpeechPath point them at themselves), put back after.
class SpeakerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"XDG_RUNTIME_DIR", "SPEECHD_ADDRESS"})
      if (const char* value = std::getenv(name)) saved_.emplace_back(name, value);
      else saved_.emplace_back(name, std::nullopt);
  }
  void TearDown() override {
    for (const auto& [name, value] : saved_)
      if (value) ::setenv(name.c_str(), value->c_str(), 1);
      else ::unsetenv(name.c_str());
  }
  std::vector<std::string> reports;
  Speaker::Reporter reporter() {
    return [this](const std::string& problem) { reports.push_back(problem); };
  }

 private:
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(SpeakerTest, TheServiceSpeaksSentencesInOrderNeverDroppedAndACueReplacesOneNotYetSpoken) {
  const QString program = QStandardPaths::findExecutable("speech-dispatcher");  // before PATH is the test's
  SpeechPath path;  // an espeak-ng that logs, to show it is not the one speaking
  path.fake("");
  testing::RealSpeechService service(program, path.dir(), 0.4);
  if (!service.notStarted().empty()) GTEST_SKIP() << service.notStarted();
  Speaker speaker(reporter());
  runUntil([&] { return speaker.output() != SpeechOutput::Connecting; });
  ASSERT_EQ(speaker.output(), SpeechOutput::Service) << (reports.empty() ? "" : reports.front());

  speaker.speak("πρώτη πρόταση");  // spoken for 0.4 s
  runUntil([&] { return !service.spoken().empty(); });
  speaker.cue("άλφα");  // waits behind the sentence, in the service...
  forms::runEventLoop(100);
  speaker.cue("βήτα");  // ...where this cue replaces it
  speaker.speak("δεύτερη πρόταση");
  runUntil([&] { return service.spoken().find("δεύτερη") != std::string::npos; });
  forms::runEventLoop(500);
  speaker.cue("γάμμα");
  runUntil([&] { return service.spoken().find("γάμμα") != std::string::npos; });

  const std::string spoken = service.spoken();
  const std::size_t first = spoken.find("el πρώτη πρόταση\n"), second = spoken.find("el δεύτερη πρόταση\n");
  EXPECT_NE(first, std::string::npos) << spoken;
  EXPECT_NE(second, std::string::npos) << spoken;
  EXPECT_LT(first, second) << spoken;
  EXPECT_EQ(spoken.find("άλφα"), std::string::npos) << "a cue replaced while waiting was spoken:\n" << spoken;
  EXPECT_NE(spoken.find("el γάμμα\n"), std::string::npos) << spoken;
  EXPECT_EQ(path.ran(), "") << "espeak-ng spoke beside the service";
  EXPECT_EQ(reports, std::vector<std::string>{});
}

TEST_F(SpeakerTest, WhereNoServiceRunsEspeakSpeaksWithoutAWord) {
  SpeechPath path;
  path.fake("");
  Speaker speaker(reporter());
  speaker.speak("ένα");
  runUntil([&] { return !path.ran().empty(); });
  EXPECT_EQ(speaker.output(), SpeechOutput::Espeak);
  EXPECT_EQ(path.ran(), "-v\nel\nένα\n");
  EXPECT_EQ(reports, std::vector<std::string>{});
}

// A service that takes the connection and then fails its client: the host
// goes on at its pace and size, says so once, and espeak-ng says what the
// service did not take.
TEST_F(SpeakerTest, AServiceThatHangsFloodsOrAnswersGarbageIsLeftForEspeakAndSaidOnce) {
  using Behaviour = testing::FakeSpeechService::Behaviour;
  const std::pair<const char*, Behaviour> rows[] = {{"hangs at once", Behaviour::ReadsAndHangs},
                                                    {"hangs after the connection", Behaviour::AnswersThenHangs},
                                                    {"floods", Behaviour::Floods},
                                                    {"answers garbage", Behaviour::Garbage}};
  for (const auto& [name, behaviour] : rows) {
    SCOPED_TRACE(name);
    reports.clear();
    SpeechPath path;
    path.fake("");
    testing::FakeSpeechService service(path.dir(), behaviour);
    const long before = residentKiB();
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    {
      Speaker speaker(reporter(), {.serviceAnswer = 300ms});
      speaker.speak("ένα");
      speaker.speak("δύο");
      runUntil([&] { return path.ran() == "-v\nel\nένα\n-v\nel\nδύο\n" && !reports.empty(); });
      forms::runEventLoop(200);
      EXPECT_EQ(speaker.output(), SpeechOutput::Espeak);
    }
    EXPECT_EQ(path.ran(), "-v\nel\nένα\n-v\nel\nδύο\n") << "each sentence once, none lost";
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_TRUE(reports[0].starts_with("the speech service")) << reports[0];
    EXPECT_TRUE(reports[0].ends_with("; espeak-ng speaks instead")) << reports[0];
    EXPECT_GT(ticks, 20) << "the event loop was held up";
    if (CheckGrowth) {
      EXPECT_LT(residentKiB() - before, GrowthBoundKiB) << "the host grew";
    }
  }
}

// The service stops answering and espeak-ng then fails to start, inside
// the service voice's own last call: both are said, in order, and nothing
// speaks from then on.
TEST_F(SpeakerTest, AServiceThatHangsWithAnEspeakThatCannotStartEndsInSilenceSaidTwice) {
  SpeechPath path;
  const std::filesystem::path espeak = path.dir() / "espeak-ng";
  std::ofstream(espeak) << "#!/nonexistent/interpreter\n";
  std::filesystem::permissions(espeak, std::filesystem::perms::owner_all);
  testing::FakeSpeechService service(path.dir(), testing::FakeSpeechService::Behaviour::AnswersThenHangs);
  Speaker speaker(reporter(), {.serviceAnswer = 300ms});
  speaker.speak("ένα");
  runUntil([&] { return speaker.output() == SpeechOutput::None; });
  forms::runEventLoop(100);
  ASSERT_EQ(reports.size(), 2u);
  EXPECT_EQ(reports[0], "the speech service did not answer within 300 ms; espeak-ng speaks instead");
  EXPECT_TRUE(reports[1].starts_with("cannot start espeak-ng") || reports[1].starts_with("espeak-ng "))
      << reports[1];
  speaker.speak("δύο");  // nothing to speak with: no more reports
  forms::runEventLoop(100);
  EXPECT_EQ(reports.size(), 2u);
}

// espeak-ng alone, as where no service runs.
const SpeechSettings EspeakOnly{.useService = false};

TEST_F(SpeakerTest, EspeakGetsTheTextUntouchedByAnyShell) {
  SpeechPath path;
  path.fake("");
  const std::string text = "it's \"$(touch pwned)\" ; `echo x` *  $HOME";
  Speaker speaker(reporter(), EspeakOnly);
  speaker.speak(text);
  runUntil([&] { return !path.ran().empty(); });
  forms::runEventLoop(100);
  EXPECT_EQ(path.ran(), "-v\nel\n" + text + "\n");
  EXPECT_EQ(reports, std::vector<std::string>{});
}

TEST_F(SpeakerTest, ANewCueReplacesOneNotYetSpokenAndCuesComeBeforeWaitingSentences) {
  SpeechPath path;
  path.fake("/usr/bin/sleep 0.2\n");
  SpeechSettings settings = EspeakOnly;
  settings.cueRate = 200;
  settings.cueVolume = 50;
  Speaker speaker(reporter(), settings);
  speaker.cue("ένα");  // begins at once
  speaker.speak("πρόταση");
  speaker.cue("δύο");   // waits...
  speaker.cue("τρία");  // ...and is replaced
  const std::string cue = "-v\nel\n-s\n200\n-a\n50\n";
  const std::string expected = cue + "ένα\n" + cue + "τρία\n-v\nel\nπρόταση\n";
  runUntil([&] { return path.ran() == expected; });
  EXPECT_EQ(path.ran(), expected);
  EXPECT_EQ(reports, std::vector<std::string>{});
}

TEST_F(SpeakerTest, AnEspeakThatFloodsOrHangsIsStoppedAndSaidOnceAndTheHostStaysResponsive) {
  const std::pair<const char*, const char*> rows[] = {
      {"floods standard error", "exec /usr/bin/yes 'ALSA lib pcm.c: a complaint without end' >&2\n"},
      {"hangs", "exec /usr/bin/sleep 100\n"},
  };
  const std::string message =
      "espeak-ng did not finish a sentence within 400 ms and was stopped; later sentences are still spoken";
  for (const auto& [name, fake] : rows) {
    SCOPED_TRACE(name);
    reports.clear();
    SpeechPath path;
    path.fake(fake);
    const long before = residentKiB();
    SpeechSettings settings = EspeakOnly;
    settings.perSentence = 400ms;
    Speaker speaker(reporter(), settings);
    speaker.speak("ένα");
    speaker.speak("δύο");
    // The event loop goes on meanwhile: a 10 ms timer keeps firing.
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    runUntil([&] { return path.ran() == "-v\nel\nένα\n-v\nel\nδύο\n" && ticks > 0 && reports.size() == 1; });
    forms::runEventLoop(500);  // the second one is stopped too
    EXPECT_EQ(path.ran(), "-v\nel\nένα\n-v\nel\nδύο\n") << "each sentence started once";
    EXPECT_EQ(reports, std::vector<std::string>{message});
    EXPECT_GT(ticks, 50) << "the event loop was held up";
    // A flood of a second at pipe speed is gigabytes; the host keeps a line.
    if (CheckGrowth) {
      EXPECT_LT(residentKiB() - before, GrowthBoundKiB) << "the host grew";
    }
  }
}

TEST_F(SpeakerTest, AFullQueueIsSaidOnce) {
  SpeechPath path;
  path.fake("exec /usr/bin/sleep 100\n");
  {
    SpeechSettings settings = EspeakOnly;
    settings.queued = 2;
    Speaker speaker(reporter(), settings);
    for (int i = 0; i < 6; ++i) speaker.speak("πρόταση " + std::to_string(i));
  }
  EXPECT_EQ(reports,
            std::vector<std::string>{"speech is 2 sentences behind: sentences beyond that are shown, not spoken"});
}

TEST_F(SpeakerTest, SettingsOutOfRangeAreRefused) {
  const std::pair<SpeechSettings, const char*> rows[] = {
      {{.cueRate = 79}, "Speaker: cueRate 79 is not 80 to 450"},
      {{.cueVolume = 201}, "Speaker: cueVolume 201 is not 0 to 200"},
      {{.serviceAnswer = 0ms}, "Speaker: serviceAnswer must be longer than 0 ms"},
      {{.queued = 0}, "Speaker: queued must be 1 or more"},
      {{.language = ""}, "Speaker: the language and the cue voice must be named"},
  };
  for (const auto& [settings, text] : rows) {
    try {
      Speaker speaker(reporter(), settings);
      ADD_FAILURE() << "accepted: " << text;
    } catch (const automation::Error& e) {
      EXPECT_EQ(e.number(), 5);
      EXPECT_EQ(e.description(), text);
    }
  }
}

// The C face: settings read only as far as their size, the report
// callback with its context, NULLs refused.
TEST_F(SpeakerTest, TheCFaceSpeaksAndReportsThroughItsCallback) {
  SpeechPath path;  // no espeak-ng: the one report
  halmoret_speech_settings settings{};
  EXPECT_EQ(halmoret_speech_settings_default(&settings), 5) << "size 0";
  settings.size = sizeof settings + 8;
  EXPECT_EQ(halmoret_speech_settings_default(&settings), 5) << "a newer header's size";
  settings.size = sizeof settings;
  ASSERT_EQ(halmoret_speech_settings_default(&settings), 0);
  EXPECT_STREQ(settings.language, "el");
  EXPECT_EQ(settings.queued, 16);
  std::vector<std::string> heard;
  const halmoret_speech_report report = [](void* context, const char* problem) {
    static_cast<std::vector<std::string>*>(context)->push_back(problem);
  };
  halmoret_speaker* speaker = nullptr;
  ASSERT_EQ(halmoret_speaker_open(&settings, report, &heard, &speaker), 0) << halmoret_error_text();
  EXPECT_EQ(halmoret_speaker_speak(speaker, "ένα"), 0);
  EXPECT_EQ(halmoret_speaker_cue(speaker, nullptr), 5);
  int32_t output = -1;
  runUntil([&] { return halmoret_speaker_output(speaker, &output) == 0 && output == HALMORET_SPEECH_NONE; });
  EXPECT_EQ(output, HALMORET_SPEECH_NONE);
  EXPECT_EQ(heard, std::vector<std::string>{
                       "espeak-ng is not installed (not found on PATH); sentences are shown, not spoken"});
  halmoret_speaker_close(speaker);
  settings.size = 8;
  EXPECT_EQ(halmoret_speaker_open(&settings, report, &heard, &speaker), 5);
  EXPECT_EQ(speaker, nullptr);
  EXPECT_EQ(halmoret_speaker_speak(nullptr, "x"), 5);
}

}  // namespace
}  // namespace halmoret::hostkit
