#pragma once
// Speaks the sentences the host receives with espeak-ng's Greek voice. Each
// sentence runs as a child process started from an argument vector (no
// shell), one at a time, reaped by the event loop: speak() never waits.
// Whatever espeak-ng does, the host stays the same size and keeps going: its
// standard error is read as it comes and only its last line is kept, one
// that does not finish within the time limit is stopped, and the queue of
// sentences waiting has a bound.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace halmoret::refhost {

class Speaker {
 public:
  // Told once per kind of trouble: speech that turns out not to work
  // (espeak-ng not on PATH, or failing, as it does without a sound device;
  // the speaker is silent from then on), a sentence that took too long, a
  // full queue.
  using Reporter = std::function<void(const std::string& problem)>;

  struct Limits {
    std::chrono::milliseconds perSentence{20000};  // then espeak-ng is stopped
    std::size_t queued = 16;                       // sentences waiting; more are shown, not spoken
  };

  // The voice of cues (each highlighted item's caption, in auditory
  // scanning): espeak-ng's -v, -s (words a minute) and -a (0 to 200).
  struct CueVoice {
    std::string voice = "el";
    int rate = 220;
    int volume = 60;
  };

  // Needs a Qt application. Looks espeak-ng up on PATH at once.
  explicit Speaker(Reporter report) : Speaker(std::move(report), Limits{}) {}
  Speaker(Reporter report, Limits limits);
  Speaker(Reporter report, Limits limits, CueVoice cueVoice);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Queues `sentence` and returns; sentences are spoken in order.
  void speak(const std::string& sentence);
  // Speaks `text` in the cue voice before any sentence still waiting; a cue
  // not yet begun is replaced by the next one.
  void cue(const std::string& text);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace halmoret::refhost
