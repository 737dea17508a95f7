/*
 * Speaks by running espeak-ng with the text as an argument, and turns the way the child ends into
 * the speaker's events. say() starts the process and the deadline, standard error is gathered
 * meanwhile, and finished() decides from the stop flag, the exit status and the last line whether
 * the voice is free or broken. A broken voice stays broken, while an overrun costs just that one
 * utterance.
 */
#include "hostkit/speech/espeak_voice_p.h"

#include <QStandardPaths>

namespace halmoret::hostkit::speech {

namespace {

constexpr const char* Program = "espeak-ng";

}  // namespace

EspeakVoice::EspeakVoice(const SpeechSettings& settings, VoiceEvents events)
    : settings_(settings), events_(std::move(events)), program_(QStandardPaths::findExecutable(Program)) {
  process_.setStandardInputFile(QProcess::nullDevice());
  process_.setStandardOutputFile(QProcess::nullDevice());
  deadline_.setSingleShot(true);
  QObject::connect(&deadline_, &QTimer::timeout, [this] { tooSlow(); });
  // espeak-ng exits 0 even when it finds no sound device; it then writes the
  // sound library's complaints to standard error, and says nothing there
  // when it speaks. The last line is its own.
  QObject::connect(&process_, &QProcess::readyReadStandardError, [this] { readError(); });
  QObject::connect(&process_, &QProcess::finished,
                   [this](int code, QProcess::ExitStatus status) { finished(code, status); });
  QObject::connect(&process_, &QProcess::errorOccurred, [this](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;  // the other errors end in finished()
    deadline_.stop();
    broken_ = true;
    events_.broken(std::string("cannot start ") + Program + ": " + process_.errorString().toStdString());
  });
  if (program_.isEmpty()) {
    broken_ = true;
    // Posted, not called, because the speaker has not stored this voice yet while the constructor
    // runs. With deadline_ as the context, the call is dropped if the voice is destroyed first.
    QTimer::singleShot(0, &deadline_, [this] {
      events_.broken(std::string(Program) + " is not installed (not found on PATH)");
    });
  }
}

// Signals are disconnected first, so that killing the child raises no event in a speaker that is
// going away.
EspeakVoice::~EspeakVoice() {
  process_.disconnect();
  deadline_.stop();
  if (process_.state() != QProcess::NotRunning) {
    process_.kill();
    process_.waitForFinished(1000);
  }
}

bool EspeakVoice::ready() const { return !broken_ && process_.state() == QProcess::NotRunning; }

void EspeakVoice::say(const Utterance& utterance) {
  QStringList arguments;
  if (utterance.cue)
    arguments = {"-v", QString::fromStdString(settings_.cueVoice), "-s", QString::number(settings_.cueRate), "-a",
                 QString::number(settings_.cueVolume)};
  else
    arguments = {"-v", QString::fromStdString(settings_.language)};
  arguments << QString::fromStdString(utterance.text);
  // Anything left from the previous child is cleared, since finished() would take an old complaint
  // for this child's and declare the voice broken.
  lastLine_.clear();
  error_.rest();
  stoppedSlow_ = false;
  process_.start(program_, arguments);
  deadline_.start(settings_.perSentence);
}

void EspeakVoice::readError() {
  error_.feed(process_.readAllStandardError(), [this](const QByteArray& line) {
    if (!line.isEmpty()) lastLine_ = line;
  });
}

void EspeakVoice::tooSlow() {
  // Set before the kill, because a killed child ends as CrashExit, which finished() would
  // otherwise treat as a broken voice.
  stoppedSlow_ = true;
  process_.kill();  // finished() follows
  if (reportedSlow_) return;
  reportedSlow_ = true;
  events_.note(std::string(Program) + " did not finish a sentence within " +
               std::to_string(settings_.perSentence.count()) + " ms and was stopped; later sentences are still spoken");
}

// Exit 0 with nothing on standard error gives free(); exit 0 with a line there gives broken()
// quoting it; exit 1 in silence gives broken() with "exit status 1".
void EspeakVoice::finished(int exitCode, QProcess::ExitStatus status) {
  deadline_.stop();
  readError();
  // A last line without a newline is not passed on by feed(), so it is fetched here.
  if (const QByteArray rest = error_.rest(); !rest.isEmpty()) lastLine_ = rest;
  const std::string complaint = lastLine_.toStdString();
  if (stoppedSlow_) {
    // said once already
  } else if (status == QProcess::CrashExit) {
    broken_ = true;
    return events_.broken(std::string(Program) + " stopped before it finished speaking");
  } else if (exitCode != 0 || !complaint.empty()) {
    broken_ = true;
    return events_.broken(std::string(Program) + " cannot speak (is there a sound device?): " +
                          (complaint.empty() ? "exit status " + std::to_string(exitCode) : complaint));
  }
  // Must stay last: the speaker may call say() from inside free(), which restarts process_ and
  // resets the fields read above.
  events_.free();
}

}  // namespace halmoret::hostkit::speech
