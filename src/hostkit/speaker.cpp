// The speaker: the sentences waiting and the cue, handed one at a time to
// the voice that speaks now: the speech service first, espeak-ng when no
// service runs or it stops answering, nothing when neither can speak.
#include <halmoret/hostkit/speaker.h>

#include <QCoreApplication>
#include <QObject>
#include <QTimer>
#include <deque>
#include <optional>
#include <vector>

#include <halmoret/automation/error.h>
#include "hostkit/speech/espeak_voice_p.h"
#include "hostkit/speech/service_voice_p.h"

namespace halmoret::hostkit {

using speech::Utterance;

namespace {

constexpr const char* NotSpoken = "; sentences are shown, not spoken";

void check(const SpeechSettings& s) {
  const auto refuse = [](const std::string& what) {
    throw automation::Error(automation::errc::InvalidCall, "Speaker: " + what);
  };
  if (!QCoreApplication::instance()) refuse("needs the application, and there is none");
  if (s.cueRate < 80 || s.cueRate > 450) refuse("cueRate " + std::to_string(s.cueRate) + " is not 80 to 450");
  if (s.cueVolume < 0 || s.cueVolume > 200) refuse("cueVolume " + std::to_string(s.cueVolume) + " is not 0 to 200");
  if (s.perSentence.count() <= 0) refuse("perSentence must be longer than 0 ms");
  if (s.serviceAnswer.count() <= 0) refuse("serviceAnswer must be longer than 0 ms");
  if (s.queued == 0) refuse("queued must be 1 or more");
  if (s.language.empty() || s.cueVoice.empty()) refuse("the language and the cue voice must be named");
}

}  // namespace

struct Speaker::Impl {
  Reporter report;
  SpeechSettings settings;
  SpeechOutput output = SpeechOutput::None;
  std::unique_ptr<speech::Voice> voice;
  // Voices that broke inside their own calls, ended from the event loop:
  // espeak-ng may fail to start inside the service voice's last call.
  std::vector<std::unique_ptr<speech::Voice>> retired;
  std::deque<std::string> queue;
  std::optional<std::string> pendingCue;
  std::optional<Utterance> saying;  // handed to the service and not yet taken
  bool reportedFull = false;
  QObject context;  // the posted calls end with the speaker

  speech::VoiceEvents events() {
    return {.free = [this] { freed(); },
            .broken = [this](const std::string& problem) { broken(problem); },
            .note = [this](const std::string& problem) { report(problem); }};
  }

  void useEspeak() {
    output = SpeechOutput::Espeak;
    voice = std::make_unique<speech::EspeakVoice>(settings, events());
  }

  void freed() {
    if (output == SpeechOutput::Connecting) output = SpeechOutput::Service;
    saying.reset();
    startNext();
  }

  void broken(const std::string& problem) {
    retired.push_back(std::move(voice));
    QTimer::singleShot(0, &context, [this] { retired.clear(); });
    if (output == SpeechOutput::Connecting || output == SpeechOutput::Service) {
      // What the service did not take is said again, by espeak-ng.
      if (saying && saying->cue && !pendingCue) pendingCue = saying->text;
      if (saying && !saying->cue) queue.push_front(saying->text);
      saying.reset();
      if (!problem.empty()) report(problem + "; espeak-ng speaks instead");
      useEspeak();
      return startNext();
    }
    output = SpeechOutput::None;
    queue.clear();
    pendingCue.reset();
    report(problem + NotSpoken);
  }

  void startNext() {
    if (!voice || !voice->ready() || (queue.empty() && !pendingCue)) return;
    Utterance next;
    if (pendingCue) {
      next = {*std::exchange(pendingCue, std::nullopt), true};
    } else {
      next = {std::move(queue.front()), false};
      queue.pop_front();
    }
    if (output == SpeechOutput::Service) saying = next;
    voice->say(next);
  }
};

Speaker::Speaker(Reporter report, SpeechSettings settings) : impl_(std::make_unique<Impl>()) {
  check(settings);
  Impl& d = *impl_;
  d.report = std::move(report);
  d.settings = std::move(settings);
  const QString client = d.settings.useService ? speech::speechClientPath() : QString();
  if (client.isEmpty()) {
    d.useEspeak();
    return;
  }
  d.output = SpeechOutput::Connecting;
  d.voice = std::make_unique<speech::ServiceVoice>(client, d.settings, d.events());
}

Speaker::~Speaker() {
  impl_->voice.reset();
  impl_->retired.clear();
}

void Speaker::speak(const std::string& sentence) {
  Impl& d = *impl_;
  if (d.output == SpeechOutput::None) return;
  if (d.queue.size() >= d.settings.queued) {
    if (!d.reportedFull) {
      d.reportedFull = true;
      d.report("speech is " + std::to_string(d.settings.queued) +
               " sentences behind: sentences beyond that are shown, not spoken");
    }
    return;
  }
  d.queue.push_back(sentence);
  d.startNext();
}

void Speaker::cue(const std::string& text) {
  Impl& d = *impl_;
  if (d.output == SpeechOutput::None) return;
  d.pendingCue = text;
  d.startNext();
}

SpeechOutput Speaker::output() const { return impl_->output; }

}  // namespace halmoret::hostkit
