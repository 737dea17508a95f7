#pragma once
// Speaks the sentences the host receives with espeak-ng's Greek voice. Each
// sentence runs as a child process started from an argument vector (no
// shell), one at a time, reaped by the event loop: speak() never waits.

#include <functional>
#include <memory>
#include <string>

namespace halmoret::refhost {

class Speaker {
 public:
  // Told once, the first time speech turns out not to work (espeak-ng not on
  // PATH, or failing, as it does without a sound device); from then on the
  // speaker is silent.
  using Reporter = std::function<void(const std::string& problem)>;

  // Needs a Qt application. Looks espeak-ng up on PATH at once.
  explicit Speaker(Reporter report);
  ~Speaker();
  Speaker(const Speaker&) = delete;
  Speaker& operator=(const Speaker&) = delete;

  // Queues `sentence` and returns; sentences are spoken in order.
  void speak(const std::string& sentence);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace halmoret::refhost
