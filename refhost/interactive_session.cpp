#include "refhost/interactive_session.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <iostream>
#include <optional>

#include "automation/class_table.h"
#include "host/progids.h"
#include "refhost/host_session.h"
#include "refhost/scan_plan.h"

namespace halmoret::refhost {

namespace {

using namespace automation;

// Pale cream behind the keys, a strong orange on the highlighted one (0x00BBGGRR).
constexpr std::int32_t Background = 0x00E6F5FF;
constexpr std::int32_t Highlight = 0x000080FF;

const char* modeName(ScanMode mode) {
  switch (mode) {
    case ScanMode::Item: return "item scanning";
    case ScanMode::Group: return "group scanning";
    case ScanMode::Directed: return "directed scanning: I up, M down, J left, K right";
    case ScanMode::Activate: return "no scanning (Halmoret.Activate)";
  }
  return "";
}

QString qs(const std::string& text) { return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())); }

class HostWindow final : public QWidget {
 public:
  explicit HostWindow(ScanMode mode) {
    setWindowTitle("Halmoret host");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QString("Mode: ") + modeName(mode) + ". Space or Enter selects.", this));
    log_ = new QPlainTextEdit(this);
    log_->setReadOnly(true);
    log_->setFocusPolicy(Qt::NoFocus);
    // A session runs for hours; the log shows the latest lines, not all.
    log_->setMaximumBlockCount(500);
    layout->addWidget(log_);
    resize(420, 260);
    move(380, 60);
  }
  void add(const std::string& text) { log_->appendPlainText(qs(text)); }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    QCoreApplication::quit();
  }

 private:
  QPlainTextEdit* log_;
};

void speak(const std::string& sentence) {
  QProcess::startDetached("espeak-ng", {"-v", "el", qs(sentence)});
}

}  // namespace

int runInteractive(const Options& options) {
  HostWindow window(options.mode);
  std::optional<ScanStep> highlighted;
  const bool canSpeak = options.speak && !QStandardPaths::findExecutable("espeak-ng").isEmpty();

  HostSession session([&](const std::string& line) {
    std::cout << line << std::endl;
    if (line.starts_with("unhandled ")) window.add(line);
  });
  session.onHostCall([&](const HostCall& call) {
    window.add(inWords(call, highlighted));
    if (canSpeak && call.method == "Communicate" && !call.stringArgs.empty()) speak(call.stringArgs[0]);
  });
  window.show();
  if (options.speak && !canSpeak) window.add("espeak-ng is not installed: sentences are shown, not spoken");

  const bool activate = options.mode == ScanMode::Activate;
  Result<ObjectPtr> created = CreateObject(activate ? host::progid::Activate : host::progid::Scannable);
  if (!created) {
    std::cerr << "halmoret-host: " << toString(created.error()) << "\n";
    return 1;
  }
  ObjectPtr keyboard = std::move(created).value();
  const std::string identity = ClsidFromProgId(host::progid::Publisher).value();  // the keyboard was created with it

  auto report = [&](const std::string& what, const Result<Variant>& result) {
    if (result) return true;
    const std::string line = what + " failed: " + toString(result.error());
    std::cout << line << std::endl;
    window.add(line);
    return false;
  };
  if (!activate) {
    const std::int16_t directed = options.mode == ScanMode::Directed ? 1 : 0;
    report("SetColor", keyboard->invoke("clsLindquay", "SetColor",
                                        {Arg::byValue(Background), Arg::byValue(Highlight), Arg::byValue(directed)}));
    // The user's moves start from key One, where the keyboard's cursor is:
    // highlight it and give it the focus that the letter keys go to.
    if (directed)
      report("start at key One", keyboard->invoke("clsLindquay", "Timer",
                                                  {Arg::byValue(std::int16_t{1}), Arg::byValue(identity),
                                                   Arg::byValue(std::int16_t{0})}));
  }

  const std::vector<ScanStep> round = scanRound(options.mode);
  std::size_t next = 0;
  QTimer scanner;
  scanner.setInterval(options.intervalMs);
  QObject::connect(&scanner, &QTimer::timeout, [&] {
    const ScanStep step = round[next];
    next = (next + 1) % round.size();
    highlighted = step;
    // A step fails when the keyboard window is closed or hidden; the next
    // one would fail the same way.
    if (!report("scan step", keyboard->invoke("clsLindquay", "Timer",
                                              {Arg::byValue(step.id), Arg::byValue(identity), Arg::byValue(step.type)}))) {
      scanner.stop();
      window.add("scanning stopped");
    }
  });
  if (!round.empty()) scanner.start();

  const int status = QApplication::exec();
  scanner.stop();
  keyboard.reset();
  return status;
}

}  // namespace halmoret::refhost
