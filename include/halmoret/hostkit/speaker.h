#pragma once
/// @file
/// Speech for a host: the sentences the keyboard sends and, in auditory
/// scanning, a cue for each highlighted item. Through the desktop's speech
/// service (speech-dispatcher) where one runs, so that the user's own voice,
/// rate and output module apply and the service orders what is said:
/// sentences as messages, never dropped; cues as text, which the next cue or
/// a sentence replaces. Where none runs, espeak-ng speaks each one directly.
///
///   hostkit::Speaker speaker([](const std::string& problem) { show(problem); });
///   speaker.cue("Ένα");          // auditory scanning
///   speaker.speak(sentence);     // the keyboard's Communicate
///
/// Nothing waits: speak() and cue() return at once, the work is done in the
/// event loop and in processes of the speaker's own. Whatever the service or
/// espeak-ng does (hang, flood, crash, say garbage), the host keeps its size
/// and its pace: every answer has a deadline, what they write is read as it
/// comes and kept to a line, and the sentences waiting have a bound.
/// Needs the application (forms::Application or halmoret_application_open);
/// made, used and ended on its thread.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include <halmoret/hostkit/hostkit_export.h>

namespace halmoret::hostkit {

/// What speaks.
enum class SpeechOutput {
  Connecting,  ///< the speech service is being asked; what is said meanwhile waits
  Service,     ///< the desktop's speech service
  Espeak,      ///< espeak-ng, one process per sentence or cue
  None,        ///< nothing: speech cannot work here (the reason was reported)
};

/// How the speaker speaks, and its bounds.
struct SpeechSettings {
  /// The language of the text (the keyboard's sentences are Greek): the
  /// service picks the user's voice for it; espeak-ng's voice for sentences.
  std::string language = "el";
  /// espeak-ng's voice (-v) for cues; under the service, cues take the
  /// user's own voice, rate and volume.
  std::string cueVoice = "el";
  int cueRate = 220;   ///< espeak-ng's words a minute (-s) for cues, 80 to 450
  int cueVolume = 60;  ///< espeak-ng's volume (-a) for cues, 0 to 200
  /// The longest espeak-ng may take over one sentence or cue; then it is stopped.
  std::chrono::milliseconds perSentence{20000};
  /// The longest the speech service may take to take one sentence or cue
  /// (or to accept the connection); then espeak-ng speaks instead.
  std::chrono::milliseconds serviceAnswer{2000};
  /// Sentences waiting at most; more are reported, not spoken.
  std::size_t queued = 16;
  /// False: espeak-ng only, the service never asked.
  bool useService = true;
};

/// Speaks sentences and cues, as the file's comment says; one a host.
class HALMORET_HOSTKIT_EXPORT Speaker {
 public:
  /// Told once per kind of trouble: speech that turns out not to work here
  /// (then nothing speaks), a service that stops answering (espeak-ng takes
  /// over), a sentence that took too long, a full queue.
  using Reporter = std::function<void(const std::string& problem)>;

  /// Throws automation::Error 5 without the application or with a setting
  /// out of its range (cueRate 80 to 450, cueVolume 0 to 200, a time of 0,
  /// queued 0).
  explicit Speaker(Reporter report, SpeechSettings settings = {});
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  /// Queues `sentence` and returns; sentences are spoken in order.
  void speak(const std::string& sentence);
  /// Says `text` as a cue, before any sentence still waiting here; a cue not
  /// yet begun is replaced by the next one.
  void cue(const std::string& text);
  /// What speaks now.
  SpeechOutput output() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace halmoret::hostkit
