#pragma once
// Speech services for the speaker's tests, each in a folder of its own:
// a real speech-dispatcher whose output module logs what it is given, and
// fakes on a socket of their own that hang, flood or answer garbage. Each
// points SPEECHD_ADDRESS (and XDG_RUNTIME_DIR) at itself while it lives.

#include <QProcess>
#include <atomic>
#include <filesystem>
#include <string>
#include <thread>

namespace halmoret::hostkit::testing {

// speech-dispatcher with the generic output module running a command that
// appends "LANGUAGE TEXT" to `spoken`, then sleeps `speakingSeconds`, as if
// speaking; sound through ALSA's null device.
class RealSpeechService {
 public:
  // `program`: speech-dispatcher's path, empty when it is not installed.
  RealSpeechService(const QString& program, const std::filesystem::path& dir, double speakingSeconds);
  ~RealSpeechService();
  // Empty when it runs; else why it could not start.
  const std::string& notStarted() const { return notStarted_; }
  std::string spoken() const;

 private:
  std::filesystem::path dir_;
  QProcess process_;
  std::string notStarted_;
};

// A service that is no service: it accepts the connection and then
// `behaviour` (ReadsAndHangs: never answers; AnswersThenHangs: answers two
// requests with 200 OK, then no more; Floods: writes continuation lines
// without end; Garbage: answers "099"), on a thread of its own, for 30 s
// at most.
class FakeSpeechService {
 public:
  enum class Behaviour { ReadsAndHangs, AnswersThenHangs, Floods, Garbage };
  FakeSpeechService(const std::filesystem::path& dir, Behaviour behaviour);
  ~FakeSpeechService();

 private:
  void serve(Behaviour behaviour);

  int listener_ = -1;
  std::atomic<bool> stop_{false};
  std::thread thread_;
};

}  // namespace halmoret::hostkit::testing
