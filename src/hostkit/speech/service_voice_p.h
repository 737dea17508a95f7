#pragma once
// The desktop's speech service, through halmoret-speech-client: a process
// of the kit's own that holds the one connection (libspeechd), so that
// whatever the service does stays out of the host. One request at a time,
// each with a deadline for its answer.

#include <QProcess>
#include <QTimer>

#include <halmoret/hostkit/speaker.h>
#include "hostkit/speech/line_reader_p.h"
#include "hostkit/speech/voice_p.h"

namespace halmoret::hostkit::speech {

// Where halmoret-speech-client is, beside this library as installed or as
// built; empty when it is not there.
QString speechClientPath();

class ServiceVoice final : public Voice {
 public:
  // Starts the client; free() follows once the service took the
  // connection, broken("") when no service runs.
  ServiceVoice(const QString& client, const SpeechSettings& settings, VoiceEvents events);
  ~ServiceVoice() override;

  bool ready() const override;
  void say(const Utterance& utterance) override;

 private:
  enum class State { Connecting, Ready, Waiting, Broken };
  void readAnswers();
  void answered(const QByteArray& line);
  void fail(const std::string& problem);

  SpeechSettings settings_;
  VoiceEvents events_;
  State state_ = State::Connecting;
  QProcess process_;
  QTimer deadline_;
  LineReader output_;
};

}  // namespace halmoret::hostkit::speech
