#pragma once
// What the speaker hands its utterances to: the speech service's client or
// espeak-ng. A voice takes one utterance at a time and tells, from the event
// loop (never inside say()), that it is free again or that it cannot speak.

#include <functional>
#include <string>

namespace halmoret::hostkit::speech {

struct Utterance {
  std::string text;
  bool cue = false;
};

struct VoiceEvents {
  std::function<void()> free;                              // ready for the next utterance
  std::function<void(const std::string& problem)> broken;  // never again; an empty problem: say nothing
  std::function<void(const std::string& problem)> note;    // trouble worth one report; it goes on
};

class Voice {
 public:
  virtual ~Voice() = default;
  // True when say() may be called.
  virtual bool ready() const = 0;
  virtual void say(const Utterance& utterance) = 0;
};

}  // namespace halmoret::hostkit::speech
