/*
 * Speaks through a client process by a line protocol, with one request out and one answer back.
 * The state goes from Connecting to Ready on "ready", to Waiting in say() and back to Ready on
 * "ok". Any other answer, a missed deadline or the client's end leads to fail(), which raises
 * broken() once and leaves the state Broken for good.
 */
#include "hostkit/speech/service_voice_p.h"

#include <dlfcn.h>

#include <QDir>
#include <QFileInfo>

namespace halmoret::hostkit::speech {

namespace {

constexpr const char* Service = "the speech service";

}  // namespace

// Asks dladdr which binary file holds this very function and looks for the client relative to that
// file's directory. An empty result makes Speaker start with espeak-ng.
QString speechClientPath() {
  Dl_info info{};
  if (!dladdr(reinterpret_cast<void*>(&speechClientPath), &info) || !info.dli_fname) return {};
  const QFileInfo library(QString::fromLocal8Bit(info.dli_fname));
  const QFileInfo client(library.canonicalPath() + QStringLiteral("/" HALMORET_SPEECH_CLIENT_FROM_LIBDIR));
  return client.isFile() && client.isExecutable() ? client.absoluteFilePath() : QString();
}

ServiceVoice::ServiceVoice(const QString& client, const SpeechSettings& settings, VoiceEvents events)
    : settings_(settings), events_(std::move(events)) {
  process_.setStandardErrorFile(QProcess::nullDevice());
  deadline_.setSingleShot(true);
  QObject::connect(&deadline_, &QTimer::timeout, [this] {
    fail(std::string(Service) + " did not answer within " + std::to_string(settings_.serviceAnswer.count()) + " ms");
  });
  QObject::connect(&process_, &QProcess::readyReadStandardOutput, [this] { readAnswers(); });
  QObject::connect(&process_, &QProcess::finished, [this] {
    readAnswers();  // its last words may say why
    // Has no effect when readAnswers() has just failed the voice with the client's own reason.
    fail(std::string(Service) + "'s client stopped");
  });
  QObject::connect(&process_, &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
    if (error == QProcess::FailedToStart) fail("");  // as if no service ran: espeak-ng speaks
  });
  process_.start(client, {QString::fromStdString(settings_.language)});
  deadline_.start(settings_.serviceAnswer);
}

// Also waits for a client that fail() killed earlier, for up to 1000 ms.
ServiceVoice::~ServiceVoice() {
  process_.disconnect();
  deadline_.stop();
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(1000);
  }
}

bool ServiceVoice::ready() const { return state_ == State::Ready; }

void ServiceVoice::say(const Utterance& utterance) {
  // One request a line: the text's own line breaks are spaces to a voice.
  QByteArray text = QByteArray::fromStdString(utterance.text);
  // Otherwise "a\nb" would arrive as two requests, "S a" and "b", and the client would answer the
  // second with "failed bad request" and end.
  text.replace('\n', ' ').replace('\r', ' ');
  process_.write((utterance.cue ? "C " : "S ") + text + "\n");
  state_ = State::Waiting;
  deadline_.start(settings_.serviceAnswer);
}

void ServiceVoice::readAnswers() {
  output_.feed(process_.readAllStandardOutput(), [this](const QByteArray& line) { answered(line); });
}

void ServiceVoice::answered(const QByteArray& line) {
  // feed() goes on with the remaining lines of a chunk after one of them has failed the voice;
  // those are dropped here.
  if (state_ == State::Broken) return;
  if ((line == "ready" && state_ == State::Connecting) || (line == "ok" && state_ == State::Waiting)) {
    deadline_.stop();
    // Set before free(), because the speaker then tests ready() and may call say() at once.
    state_ = State::Ready;
    return events_.free();
  }
  if (line.startsWith("unavailable") && state_ == State::Connecting) return fail("");  // no service runs
  fail(std::string(Service) + " failed: " + (line.startsWith("failed ") ? line.mid(7) : line).toStdString());
}

// The state is set first so that a second failure returns early, and signals are cut before the
// kill so that the client's end is not reported as another. Inside broken() the speaker sets this
// voice aside and destroys it later from the event loop, so the callers on the stack can still
// return.
void ServiceVoice::fail(const std::string& problem) {
  if (state_ == State::Broken) return;
  state_ = State::Broken;
  deadline_.stop();
  process_.disconnect();
  process_.kill();  // reaped as the voice ends
  events_.broken(problem);
}

}  // namespace halmoret::hostkit::speech
