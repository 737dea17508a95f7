#pragma once
// espeak-ng, one child process per utterance, started from an argument
// vector (no shell). Its standard error is read as it comes and only its
// last line kept; one that does not finish within the time limit is stopped.

#include <QProcess>
#include <QTimer>
#include <chrono>

#include <halmoret/hostkit/speaker.h>
#include "hostkit/speech/line_reader_p.h"
#include "hostkit/speech/voice_p.h"

namespace halmoret::hostkit::speech {

class EspeakVoice final : public Voice {
 public:
  // Looks espeak-ng up on PATH; broken() follows from the event loop when
  // it is not there.
  EspeakVoice(const SpeechSettings& settings, VoiceEvents events);
  ~EspeakVoice() override;

  bool ready() const override;
  void say(const Utterance& utterance) override;

 private:
  void readError();
  void tooSlow();
  void finished(int exitCode, QProcess::ExitStatus status);

  SpeechSettings settings_;
  VoiceEvents events_;
  QString program_;  // the path found on PATH
  bool broken_ = false;
  bool reportedSlow_ = false;
  bool stoppedSlow_ = false;
  QProcess process_;
  QTimer deadline_;
  LineReader error_;
  QByteArray lastLine_;  // of standard error
};

}  // namespace halmoret::hostkit::speech
