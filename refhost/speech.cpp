/*
 * Speaks by running espeak-ng once for each cue or sentence, never two at a time. speak() adds to
 * a bounded queue and cue() fills a single slot; both call startNext(), which does nothing while a
 * process runs, and finished() calls it again for whatever waits. The timer and the process report
 * through Qt signals, so speech moves on only while the event loop runs. A failure to start or to
 * speak silences the Speaker for good, whereas a sentence stopped for slowness does not.
 */
#include "refhost/speech.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <deque>
#include <optional>

namespace halmoret::refhost {

namespace {

constexpr const char* Program = "espeak-ng";
constexpr const char* NotSpoken = "; sentences are shown, not spoken";
// The longest line of espeak-ng's standard error kept for a report.
constexpr qsizetype KeptLine = 512;

}  // namespace

struct Speaker::Impl {
  Reporter report;
  Limits limits;
  CueVoice cueVoice;
  std::optional<QString> pendingCue;
  QString program;  // the path found on PATH
  bool silent = false;
  bool reportedSlow = false;
  bool reportedFull = false;
  bool stoppedSlow = false;
  std::deque<QString> queue;
  QProcess process;
  QTimer deadline;
  QByteArray lastLine;  // of standard error, at most KeptLine bytes
  QByteArray partial;   // the line being read, at most KeptLine bytes

  // Final: nothing clears `silent`, so speak() and cue() return at once from then on, and the
  // problem is reported a single time.
  void fail(const std::string& problem) {
    if (silent) return;
    silent = true;
    queue.clear();
    report(problem + NotSpoken);
  }

  void startNext() {
    if (silent || (queue.empty() && !pendingCue) || process.state() != QProcess::NotRunning) return;
    QStringList arguments;
    // A waiting cue goes before all queued sentences, but does not cut off the one being spoken.
    if (pendingCue) {
      arguments = {"-v", QString::fromStdString(cueVoice.voice), "-s", QString::number(cueVoice.rate), "-a",
                   QString::number(cueVoice.volume), *pendingCue};
      pendingCue.reset();
    } else {
      arguments = {"-v", "el", queue.front()};
      queue.pop_front();
    }
    // What the last run left must go, or its complaint would make a good run look like a failure
    // in finished().
    lastLine.clear();
    partial.clear();
    stoppedSlow = false;
    process.start(program, arguments);
    deadline.start(limits.perSentence);
  }

  // espeak-ng exits 0 even when it finds no sound device; it then writes the
  // sound library's complaints to standard error, and says nothing there
  // when it speaks. The last line is its own. Read as it comes: a program
  // that writes without end costs nothing but the time to read it.
  void readError() {
    for (QByteArray chunk = process.readAllStandardError(); !chunk.isEmpty(); chunk = process.readAllStandardError()) {
      for (qsizetype from = 0; from < chunk.size();) {
        const qsizetype newline = chunk.indexOf('\n', from);
        const qsizetype end = newline < 0 ? chunk.size() : newline;
        // Takes only what still fits: with 500 bytes held and 100 more before the newline, 12 are
        // added and the rest of the line is dropped.
        partial.append(chunk.constData() + from, std::min(end - from, KeptLine - partial.size()));
        // The unfinished line stays in `partial`, and the next chunk continues it.
        if (newline < 0) break;
        if (!partial.trimmed().isEmpty()) lastLine = partial.trimmed();
        partial.clear();
        from = newline + 1;
      }
    }
  }

  void tooSlow() {
    // Set before the kill, since finished() sees a killed process as a crash and would otherwise
    // silence all later speech.
    stoppedSlow = true;
    process.kill();  // finished() follows
    if (reportedSlow) return;
    reportedSlow = true;
    report(std::string(Program) + " did not finish a sentence within " +
           std::to_string(limits.perSentence.count()) + " ms and was stopped; later sentences are still spoken");
  }

  void finished(int exitCode, QProcess::ExitStatus status) {
    deadline.stop();
    // Takes in what is still unread before judging the run; a last line without a newline is then
    // picked up from `partial`.
    readError();
    if (!partial.trimmed().isEmpty()) lastLine = partial.trimmed();
    const std::string complaint = lastLine.toStdString();
    if (stoppedSlow) {
      // said once already
    } else if (status == QProcess::CrashExit) {
      fail(std::string(Program) + " stopped before it finished speaking");
    } else if (exitCode != 0 || !complaint.empty()) {
      fail(std::string(Program) + " cannot speak (is there a sound device?): " +
           (complaint.empty() ? "exit status " + std::to_string(exitCode) : complaint));
    }
    // Does nothing after a fail(), which has set `silent`.
    startNext();
  }
};

Speaker::Speaker(Reporter report, Limits limits) : Speaker(std::move(report), limits, CueVoice{}) {}

Speaker::Speaker(Reporter report, Limits limits, CueVoice cueVoice) : impl_(std::make_unique<Impl>()) {
  // The reporter must be in place before the end of this constructor, where a missing program
  // already calls fail().
  impl_->report = std::move(report);
  impl_->limits = limits;
  impl_->cueVoice = std::move(cueVoice);
  impl_->program = QStandardPaths::findExecutable(Program);
  // The handlers below keep this reference; it stays good because Impl sits on the heap and does
  // not move with the Speaker.
  Impl& d = *impl_;
  d.process.setStandardInputFile(QProcess::nullDevice());
  d.process.setStandardOutputFile(QProcess::nullDevice());
  d.deadline.setSingleShot(true);
  QObject::connect(&d.deadline, &QTimer::timeout, [&d] { d.tooSlow(); });
  QObject::connect(&d.process, &QProcess::readyReadStandardError, [&d] { d.readError(); });
  QObject::connect(&d.process, &QProcess::finished, [&d](int code, QProcess::ExitStatus status) { d.finished(code, status); });
  QObject::connect(&d.process, &QProcess::errorOccurred, [&d](QProcess::ProcessError error) {
    // A program that did not start sends no finished(), so the deadline has to be stopped here.
    if (error != QProcess::FailedToStart) return;  // the other errors end in finished()
    d.deadline.stop();
    d.fail(std::string("cannot start ") + Program + ": " + d.process.errorString().toStdString());
  });
  if (d.program.isEmpty()) d.fail(std::string(Program) + " is not installed (not found on PATH)");
}

Speaker::~Speaker() {
  // Disconnected first, so that the kill below does not run finished() and start the next sentence
  // during destruction. The wait is at most a second.
  impl_->process.disconnect();
  impl_->deadline.stop();
  if (impl_->process.state() != QProcess::NotRunning) {
    impl_->process.kill();
    impl_->process.waitForFinished(1000);
  }
}

void Speaker::cue(const std::string& text) {
  if (impl_->silent) return;
  // A newer cue replaces one still waiting, so cues never pile up.
  impl_->pendingCue = QString::fromStdString(text);
  impl_->startNext();
}

void Speaker::speak(const std::string& sentence) {
  Impl& d = *impl_;
  if (d.silent) return;
  // The sentence being spoken has left the queue and is not counted: with a limit of 3, one is
  // spoken, three wait and the fifth is dropped. The report comes once in the Speaker's life, even
  // if the queue empties and fills again.
  if (d.queue.size() >= d.limits.queued) {
    if (!d.reportedFull) {
      d.reportedFull = true;
      d.report("speech is " + std::to_string(d.limits.queued) +
               " sentences behind: sentences beyond that are shown, not spoken");
    }
    return;
  }
  d.queue.push_back(QString::fromStdString(sentence));
  d.startNext();
}

}  // namespace halmoret::refhost
