/*
 * Gives the speaker's tests a speech service to talk to, either a real daemon run as a child
 * process or a socket served by a thread inside the test. Each constructor gets its socket
 * listening first and only then points the process's environment at it, so a speaker has to be
 * created after the service. What the daemon speaks comes back through a file its output command
 * appends to, while the fake only acts out one way of failing its client.
 */
#include "speech_service.h"

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace halmoret::hostkit::testing {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

// Changes the environment of the whole test process; SpeakerTest saves both variables in SetUp and
// puts them back in TearDown. A socket /tmp/t/fake.sock becomes "unix_socket:/tmp/t/fake.sock".
void pointAt(const fs::path& runtime, const fs::path& socket) {
  ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  ::setenv("SPEECHD_ADDRESS", ("unix_socket:" + socket.string()).c_str(), 1);
}

}  // namespace

RealSpeechService::RealSpeechService(const QString& program, const fs::path& dir, double speakingSeconds)
    : dir_(dir) {
  const fs::path module = "/usr/lib/speech-dispatcher-modules/sd_generic";
  if (program.isEmpty() || !fs::exists(module)) {
    notStarted_ = "speech-dispatcher and its generic module are not installed (scripts/install-deps installs them)";
    return;
  }
  const fs::path conf = dir / "conf", runtime = dir / "runtime", socket = runtime / "speechd.sock";
  fs::create_directories(conf / "modules");
  fs::create_directories(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  std::ofstream(conf / "speechd.conf") << "LogLevel 3\nLogDir \"" << dir.string() << "\"\n"
                                       << "AudioOutputMethod \"alsa\"\nAudioALSADevice \"null\"\n"
                                       << "AddModule \"logger\" \"sd_generic\" \"logger.conf\"\n"
                                       << "DefaultModule logger\nDefaultLanguage \"en\"\n";
  // The command appends its line before it sleeps, so spoken() shows a sentence as soon as it
  // begins. With 0.4 seconds, "πρώτη πρόταση" in Greek leaves "el πρώτη πρόταση" and keeps the
  // module busy for 0.4 s, time in which a test can queue and replace cues.
  std::ofstream(conf / "modules" / "logger.conf")
      << "GenericExecuteSynth \"printf '%s %s\\\\n' \\'$LANGUAGE\\' \\'$DATA\\' >> " << (dir / "spoken").string()
      << "; /bin/sleep " << speakingSeconds << "\"\n"
      << "AddVoice \"el\" \"MALE1\" \"el\"\nAddVoice \"en\" \"MALE1\" \"en\"\n"
      << "GenericLanguage \"el\" \"el\" \"utf-8\"\nGenericLanguage \"en\" \"en\" \"utf-8\"\n";
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime.string()));
  process_.setProcessEnvironment(environment);
  process_.setStandardOutputFile(QString::fromStdString((dir / "service.out").string()));
  process_.setStandardErrorFile(QString::fromStdString((dir / "service.out").string()));
  process_.start(program, {"-s", "-t", "0", "-C", QString::fromStdString(conf.string()), "-S",
                           QString::fromStdString(socket.string())});
  const auto deadline = Clock::now() + std::chrono::seconds(10);
  // waitForFinished serves as a 20 ms pause that also notices the process ending, so a daemon that
  // exits early ends the wait before the 10 s are up.
  while (!fs::exists(socket) && process_.state() != QProcess::NotRunning && Clock::now() < deadline)
    process_.waitForFinished(20);
  if (!fs::exists(socket)) {
    std::ostringstream log;
    log << std::ifstream(dir / "service.out").rdbuf();
    notStarted_ = "speech-dispatcher did not open its socket within 10 s: " + log.str();
    return;
  }
  pointAt(runtime, socket);
}

RealSpeechService::~RealSpeechService() {
  if (process_.state() != QProcess::NotRunning) {
    process_.terminate();
    if (!process_.waitForFinished(3000)) process_.kill();
    process_.waitForFinished(3000);
  }
}

// Reads the file afresh at each call, so tests can poll it; before the first sentence there is no
// file and the result is empty.
std::string RealSpeechService::spoken() const {
  std::ostringstream text;
  text << std::ifstream(dir_ / "spoken").rdbuf();
  return text.str();
}

FakeSpeechService::FakeSpeechService(const fs::path& dir, Behaviour behaviour) {
  const fs::path socket = dir / "fake.sock";
  listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener_, 4) != 0)
    throw std::runtime_error("the fake speech service cannot listen on " + socket.string());
  // The socket already listens, so a client connecting before the thread accepts waits in the
  // backlog.
  pointAt(dir, socket);
  thread_ = std::thread([this, behaviour] { serve(behaviour); });
}

FakeSpeechService::~FakeSpeechService() {
  stop_ = true;
  // The thread uses the listener until it ends, so it is joined before the descriptor is closed.
  // Its waits look at stop_ about every 20 ms.
  thread_.join();
  ::close(listener_);
}

void FakeSpeechService::serve(Behaviour behaviour) {
  const auto end = Clock::now() + std::chrono::seconds(30);
  // True once the descriptor is ready, false on stop, deadline or a bare error. A hangup with the
  // wanted event still counts as ready, so bytes sent before the client closed are read.
  const auto waitFor = [&](int fd, short events) {
    pollfd p{fd, events, 0};
    while (!stop_ && Clock::now() < end)
      if (::poll(&p, 1, 20) > 0) return (p.revents & (POLLERR | POLLHUP | POLLNVAL)) == 0 || (p.revents & events);
    return false;
  };
  while (waitFor(listener_, POLLIN)) {
    const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
    if (client < 0) continue;
    int answered = 0;
    char buffer[4096];
    const std::string line(4000, 'x');
    // The dash after 200 marks a line with more to follow, so the client never sees its reply end.
    const std::string flood = "200-" + line + "\r\n";
    while (!stop_ && Clock::now() < end) {
      if (behaviour == Behaviour::Floods) {
        // MSG_NOSIGNAL turns a client that has gone into a failed send instead of a SIGPIPE that
        // would end the test process.
        if (!waitFor(client, POLLOUT) || ::send(client, flood.data(), flood.size(), MSG_NOSIGNAL) < 0) break;
        continue;
      }
      if (!waitFor(client, POLLIN)) break;
      const ssize_t n = ::read(client, buffer, sizeof buffer);
      if (n <= 0) break;
      const char* answer = nullptr;
      if (behaviour == Behaviour::Garbage) answer = "099 what\r\n";
      // Counts reads on this connection: the first two are answered, later ones are taken in
      // silence.
      if (behaviour == Behaviour::AnswersThenHangs && answered < 2) answer = "200 OK\r\n";
      if (answer) {
        ++answered;
        ::send(client, answer, std::strlen(answer), MSG_NOSIGNAL);
      }
    }
    ::close(client);
  }
}

}  // namespace halmoret::hostkit::testing
