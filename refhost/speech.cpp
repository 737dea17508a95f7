#include "refhost/speech.h"

#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <deque>

namespace halmoret::refhost {

namespace {

constexpr const char* Program = "espeak-ng";
constexpr const char* NotSpoken = "; sentences are shown, not spoken";

// espeak-ng exits 0 even when it finds no sound device; it then writes the
// sound library's complaints to standard error, and says nothing there when
// it speaks. The last line is its own.
std::string lastLine(const QByteArray& text) {
  const QList<QByteArray> lines = text.trimmed().split('\n');
  return lines.isEmpty() ? std::string() : lines.back().trimmed().toStdString();
}

}  // namespace

struct Speaker::Impl {
  Reporter report;
  QString program;  // the path found on PATH
  bool silent = false;
  std::deque<QString> queue;
  QProcess process;

  void fail(const std::string& problem) {
    if (silent) return;
    silent = true;
    queue.clear();
    report(problem + NotSpoken);
  }

  void startNext() {
    if (silent || queue.empty() || process.state() != QProcess::NotRunning) return;
    const QString sentence = queue.front();
    queue.pop_front();
    process.start(program, {"-v", "el", sentence});
  }

  void finished(int exitCode, QProcess::ExitStatus status) {
    const std::string complaint = lastLine(process.readAllStandardError());
    if (status == QProcess::CrashExit)
      fail(std::string(Program) + " stopped before it finished speaking");
    else if (exitCode != 0 || !complaint.empty())
      fail(std::string(Program) + " cannot speak (is there a sound device?): " +
           (complaint.empty() ? "exit status " + std::to_string(exitCode) : complaint));
    startNext();
  }
};

Speaker::Speaker(Reporter report) : impl_(std::make_unique<Impl>()) {
  impl_->report = std::move(report);
  impl_->program = QStandardPaths::findExecutable(Program);
  Impl& d = *impl_;
  d.process.setStandardInputFile(QProcess::nullDevice());
  d.process.setStandardOutputFile(QProcess::nullDevice());
  QObject::connect(&d.process, &QProcess::finished, [&d](int code, QProcess::ExitStatus status) { d.finished(code, status); });
  QObject::connect(&d.process, &QProcess::errorOccurred, [&d](QProcess::ProcessError error) {
    if (error != QProcess::FailedToStart) return;  // the other errors end in finished()
    d.fail(std::string("cannot start ") + Program + ": " + d.process.errorString().toStdString());
  });
  if (d.program.isEmpty()) d.fail(std::string(Program) + " is not installed (not found on PATH)");
}

Speaker::~Speaker() {
  impl_->process.disconnect();
  if (impl_->process.state() != QProcess::NotRunning) {
    impl_->process.kill();
    impl_->process.waitForFinished(1000);
  }
}

void Speaker::speak(const std::string& sentence) {
  if (impl_->silent) return;
  impl_->queue.push_back(QString::fromStdString(sentence));
  impl_->startNext();
}

}  // namespace halmoret::refhost
