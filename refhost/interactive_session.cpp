#include "refhost/interactive_session.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <iostream>
#include <map>

#include <halmoret/automation/class_table.h>
#include <halmoret/host/progids.h>
#include "refhost/host_session.h"
#include "refhost/speech.h"

namespace halmoret::refhost {

namespace {

using namespace automation;

// Pale cream behind the keys, a strong orange on the highlighted one (0x00BBGGRR).
constexpr std::int32_t Background = 0x00E6F5FF;
constexpr std::int32_t Highlight = 0x000080FF;

QAccessibleInterface* hostWindowFace(const QString&, QObject* object);

class HostWindow final : public QWidget {
 public:
  explicit HostWindow(ScanMode mode) {
    static const bool faceInstalled = (QAccessible::installFactory(hostWindowFace), true);
    (void)faceInstalled;
    setWindowTitle("Halmoret host");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(instructions(mode), this));
    log_ = new QPlainTextEdit(this);
    log_->setReadOnly(true);
    log_->setFocusPolicy(Qt::NoFocus);
    // A session runs for hours; the log shows the latest lines, not all.
    log_->setMaximumBlockCount(500);
    layout->addWidget(log_);
    resize(520, 300);
    move(380, 60);
  }
  void add(const std::string& text) { log_->appendPlainText(QString::fromStdString(text)); }
  std::vector<std::string> lines() const {
    std::vector<std::string> result;
    for (const QString& line : log_->toPlainText().split('\n', Qt::SkipEmptyParts)) result.push_back(line.toStdString());
    return result;
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    QCoreApplication::quit();
  }

 private:
  QPlainTextEdit* log_;
};

// A screen reader finds the host's window as a frame named after the host.
QAccessibleInterface* hostWindowFace(const QString&, QObject* object) {
  auto* window = dynamic_cast<HostWindow*>(object);
  return window ? new QAccessibleWidget(window, QAccessible::Window, window->windowTitle()) : nullptr;
}

// The user's switch: Space or Enter, wherever the focus is. The host decides
// at the press whether the keyboard gets it, and the keyboard then gets the
// key's repeats and its release, or none of them, alike (Enter clicks a key
// at the press, Space at the release).
class SwitchFilter final : public QObject {
 public:
  // `pressed` returns true when the host keeps the press from the keyboard;
  // `released` hears the switch's release.
  SwitchFilter(std::function<bool()> pressed, std::function<void()> released)
      : pressed_(std::move(pressed)), released_(std::move(released)) {
    QCoreApplication::instance()->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::ApplicationDeactivate && !kept_.empty()) {
      // The release will go to another program: the switch counts as released.
      kept_.clear();
      released_();
      return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (event->type() == QEvent::KeyPress) {
      // A key event the keyboard ignores goes on to its parent, through here
      // again: the press is decided once.
      const auto [decision, fresh] = kept_.try_emplace(key->key(), false);
      if (fresh) decision->second = pressed_();
      return decision->second;
    }
    const auto decision = kept_.find(key->key());
    if (decision == kept_.end()) return false;
    const bool kept = decision->second;
    if (key->isAutoRepeat()) return kept;
    kept_.erase(decision);
    released_();
    return kept;
  }

 private:
  std::function<bool()> pressed_;
  std::function<void()> released_;
  std::map<int, bool> kept_;  // keys held down: kept from the keyboard or not
};

}  // namespace

struct InteractiveSession::Impl {
  explicit Impl(const Options& options);

  void tick();
  void show(ScanStep step);
  bool report(const std::string& what, const Result<Variant>& result);
  bool keepPress();
  void switchReleased();

  HostWindow window;
  ScanPlan plan;
  HostSession session;
  std::unique_ptr<Speaker> speaker;
  ObjectPtr keyboard;
  std::string identity;
  QTimer scanner;
  bool scanningFailed = false;
  SwitchFilter filter;
};

InteractiveSession::Impl::Impl(const Options& options)
    : window(options.mode),
      plan(options.mode),
      session([this](const std::string& line) {
        std::cout << line << std::endl;
        if (line.starts_with("unhandled ")) window.add(line);
      }),
      filter([this] { return keepPress(); }, [this] { switchReleased(); }) {
  session.onHostCall([this](const HostCall& call) {
    window.add(inWords(call, plan.highlighted()));
    if (speaker && call.method == "Communicate" && !call.stringArgs.empty()) speaker->speak(call.stringArgs[0]);
  });
  window.show();
  if (options.speak)
    speaker = std::make_unique<Speaker>([this](const std::string& problem) {
      std::cerr << "halmoret-host: " << problem << std::endl;
      window.add(problem);
    });

  const bool activate = options.mode == ScanMode::Activate;
  keyboard = CreateObject(activate ? host::progid::Activate : host::progid::Scannable).value();
  identity = ClsidFromProgId(host::progid::Publisher).value();  // the keyboard was created with it
  if (!activate) {
    const std::int16_t directed = options.mode == ScanMode::Directed ? 1 : 0;
    report("SetColor", keyboard->invoke("clsLindquay", "SetColor",
                                        {Arg::byValue(Background), Arg::byValue(Highlight), Arg::byValue(directed)}));
    // The user's moves start from key One, where the keyboard's cursor is:
    // highlight it and give it the focus that the letter keys go to.
    if (directed) show(ScanStep{1, 0});
  }

  scanner.setInterval(options.intervalMs);
  QObject::connect(&scanner, &QTimer::timeout, [this] { tick(); });
  if (plan.scans()) scanner.start();
}

void InteractiveSession::Impl::tick() {
  if (const std::optional<ScanStep> step = plan.tick()) show(*step);
}

void InteractiveSession::Impl::show(ScanStep step) {
  // A step fails when the keyboard window is closed or hidden; the next one
  // would fail the same way.
  if (!report("scan step", keyboard->invoke("clsLindquay", "Timer",
                                            {Arg::byValue(step.id), Arg::byValue(identity), Arg::byValue(step.type)}))) {
    scanner.stop();
    scanningFailed = true;
    window.add("scanning stopped");
  }
}

bool InteractiveSession::Impl::report(const std::string& what, const Result<Variant>& result) {
  if (result) return true;
  const std::string line = what + " failed: " + toString(result.error());
  std::cout << line << std::endl;
  window.add(line);
  return false;
}

// A press during a group highlight must not reach the keyboard: the group
// step leaves the focus where it was, often on key One, which would send the
// sentence. While the switch is held the highlight stays: Space clicks at its
// release, and a scan step in between would take the focus, and so the
// choice, away from the key.
bool InteractiveSession::Impl::keepPress() {
  scanner.stop();
  const std::optional<ScanStep> before = plan.highlighted();
  switch (plan.press()) {
    case PressEffect::Select: return false;
    case PressEffect::Ignored:
      window.add("nothing is highlighted yet: the press chose nothing");
      return true;
    case PressEffect::EnterGroup:
      window.add("chose group " + std::to_string(before->id) + ": its keys one by one");
      show(*plan.highlighted());
      return true;
  }
  return true;
}

// Each step after a press gets a whole interval.
void InteractiveSession::Impl::switchReleased() {
  if (plan.scans() && !scanningFailed) scanner.start();
}

InteractiveSession::InteractiveSession(const Options& options) : impl_(std::make_unique<Impl>(options)) {}

InteractiveSession::~InteractiveSession() {
  impl_->scanner.stop();
  impl_->keyboard.reset();
}

void InteractiveSession::scanStep() { impl_->tick(); }

std::optional<ScanStep> InteractiveSession::highlighted() const { return impl_->plan.highlighted(); }
Object& InteractiveSession::keyboard() { return *impl_->keyboard; }
HostComponents& InteractiveSession::components() { return impl_->session.components(); }
std::vector<std::string> InteractiveSession::shownLines() const { return impl_->window.lines(); }

int runInteractive(const Options& options) {
  Result<std::unique_ptr<InteractiveSession>> session =
      guard([&] { return std::make_unique<InteractiveSession>(options); });
  if (!session) {
    std::cerr << "halmoret-host: " << toString(session.error()) << "\n";
    return 1;
  }
  return QApplication::exec();
}

}  // namespace halmoret::refhost
