#include "refhost/interactive_session.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <iostream>
#include <set>

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/window_owner.h>
#include "forms/form.h"
#include <halmoret/hostkit/selection.h>
#include <halmoret/hostkit/speaker.h>
#include <halmoret/host/progids.h>
#include <halmoret/core/scan_vocabulary.h>
#include "refhost/device_switch.h"
#include "refhost/event_clock.h"
#include "refhost/host_session.h"
#include "refhost/host_words.h"
#include "refhost/settings_file.h"
#include "refhost/x11_server_time.h"

namespace halmoret::refhost {

namespace {

using namespace automation;
using hostkit::Millis;
using hostkit::ScanEvent;
using hostkit::ScanOutput;
using hostkit::SwitchRole;

// Pale cream behind the keys, a strong orange on the highlighted one (0x00BBGGRR).
constexpr std::int32_t Background = 0x00E6F5FF;
constexpr std::int32_t Highlight = 0x000080FF;
// What auditory scanning says for the group step: "all the keys".
constexpr const char* GroupCue = "όλα τα πλήκτρα";
// What + and - on the host's window change the interval by.
constexpr double SpeedStep = 1.25;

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
  // Keys typed on the host's own window that are not the switch.
  std::function<void(int key)> onKey;

 protected:
  void closeEvent(QCloseEvent* event) override {
    event->accept();
    QCoreApplication::quit();
  }
  void keyPressEvent(QKeyEvent* event) override {
    if (onKey) onKey(event->key());
  }

 private:
  QPlainTextEdit* log_;
};

// A screen reader finds the host's window as a frame named after the host.
QAccessibleInterface* hostWindowFace(const QString&, QObject* object) {
  auto* window = dynamic_cast<HostWindow*>(object);
  return window ? new QAccessibleWidget(window, QAccessible::Window, window->windowTitle()) : nullptr;
}

// The user's switch: Space or Enter, wherever the focus is, taken from every
// window of the process before it gets there; a key's auto-repeat is
// swallowed and never counts. In step scanning Space moves and Enter selects.
class SwitchFilter final : public QObject {
 public:
  using Handler = std::function<void(SwitchRole role, bool down, std::uint64_t stamp)>;
  SwitchFilter(bool twoSwitches, Handler handler) : twoSwitches_(twoSwitches), handler_(std::move(handler)) {
    QCoreApplication::instance()->installEventFilter(this);
  }
  // While the host delivers a selection, its own key events pass.
  bool delivering = false;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (delivering) return false;
    if (event->type() == QEvent::ApplicationDeactivate) {
      // The releases will go to another program: the switches count as released.
      for (const SwitchRole role : std::set<SwitchRole>(held_)) handler_(role, false, 0);
      held_.clear();
      return false;
    }
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->key() != Qt::Key_Space && key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter) return false;
    if (key->isAutoRepeat()) return true;
    const SwitchRole role = twoSwitches_ && key->key() == Qt::Key_Space ? SwitchRole::Move : SwitchRole::Select;
    const bool down = event->type() == QEvent::KeyPress;
    // A key event nobody takes goes on to the parent widget, through here again.
    if (down ? !held_.insert(role).second : held_.erase(role) == 0) return true;
    handler_(role, down, key->timestamp());
    return true;
  }

 private:
  bool twoSwitches_;
  Handler handler_;
  std::set<SwitchRole> held_;
};

}  // namespace

struct InteractiveSession::Impl {
  Impl(const Options& options, Clock clock);

  Millis now() const { return clock(); }
  void act(const ScanOutput& out);
  void schedule();
  void onSwitch(SwitchRole role, bool down, std::uint64_t stamp, EventClock& source);
  void deliverSelection();
  void cueHighlighted(hostkit::ScanStep step);
  bool show(hostkit::ScanStep step);
  bool report(const std::string& what, const Result<Variant>& result);
  void keyboardRemoved();
  void bringBack();
  void changeSpeed(double factor);

  Clock clock;
  HostWindow window;
  hostkit::Scanner scanner;
  HostSession session;
  std::unique_ptr<hostkit::Speaker> speaker;
  ObjectPtr keyboard;
  std::string identity;
  EventClock eventClock;  // one per source of events: Qt's keys or the device
  EventClock deviceClock;
  QTimer timer;
  QTimer recallTimer;  // a long hold while the keyboard is away brings it back
  hostkit::Millis recallHoldMs = DefaultRecallHoldMs;
  bool removed = false;
  bool speakSentences = false;
  bool speakItems = false;
  std::string settingsFile;
  std::unique_ptr<SwitchFilter> filter;
  std::unique_ptr<DeviceSwitch> device;
};

InteractiveSession::Impl::Impl(const Options& options, Clock c)
    : clock(std::move(c)),
      window(options.mode),
      scanner(options.scan),
      session([this](const std::string& line) {
        std::cout << line << std::endl;
        if (line.starts_with("unhandled ")) window.add(line);
      }) {
  settingsFile = options.settingsFile;
  recallHoldMs = options.recallHoldMs;
  session.onHostCall([this](const HostCall& call) {
    window.add(inWords(call, scanner.highlighted()));
    if (speakSentences && call.method == "Communicate" && !call.stringArgs.empty()) speaker->speak(call.stringArgs[0]);
    if (call.method == "VKRemoveMe") keyboardRemoved();
  });
  window.show();
  speakSentences = options.speak;
  speakItems = options.speakItems;
  if (options.speak || options.speakItems)
    speaker = std::make_unique<hostkit::Speaker>(
        [this](const std::string& problem) {
          std::cerr << "halmoret-host: " << problem << std::endl;
          window.add(problem);
        },
        hostkit::SpeechSettings{.cueVoice = options.cueVoice, .cueRate = options.cueRate, .cueVolume = options.cueVolume});

  const bool activate = options.mode == ScanMode::Activate;
  keyboard = CreateObject(activate ? host::progid::Activate : host::progid::Scannable).value();
  identity = ClsidFromProgId(host::progid::Publisher).value();  // the keyboard was created with it
  if (activate) {
    // Nothing scans it: the user's keys must reach it from the start.
    Result<Variant> handle = keyboard->invoke(windowOwnerInterface().name, "hWnd", {});
    if (report("focus", handle)) {
      forms::Form* form = forms::formFromHandle(handle.value().toI4());
      if (form && form->visible()) form->setFocus();
    }
  } else {
    const std::int16_t directed = options.mode == ScanMode::Directed ? 1 : 0;
    report("SetColor", keyboard->invoke("clsLindquay", "SetColor",
                                        {Arg::byValue(Background), Arg::byValue(Highlight), Arg::byValue(directed)}));
    // The user's moves start from key One, where the keyboard's cursor is:
    // highlight it and give it the focus that the letter keys go to.
    if (directed) show({core::scan::ScannedKeys[0], core::scan::Item});
  }

  timer.setSingleShot(true);
  timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer, &QTimer::timeout, [this] {
    act(scanner.advance(now()));
  });
  recallTimer.setSingleShot(true);
  QObject::connect(&recallTimer, &QTimer::timeout, [this] { bringBack(); });
  window.onKey = [this](int key) {
    if (key == Qt::Key_Plus || key == Qt::Key_Equal) changeSpeed(1 / SpeedStep);
    if (key == Qt::Key_Minus) changeSpeed(SpeedStep);
    if (key == Qt::Key_V && removed) bringBack();
  };
  if (scans(options.mode)) {
    const bool fromDevice = !options.device.device.empty();
    // With a switch device, Space and Enter typed on the keyboard are
    // nobody's switch: they are kept from the keys all the same.
    filter = std::make_unique<SwitchFilter>(options.mode == ScanMode::Step,
                                            [this, fromDevice](SwitchRole role, bool down, std::uint64_t stamp) {
                                              if (!fromDevice) onSwitch(role, down, stamp, eventClock);
                                            });
    if (fromDevice)
      device = std::make_unique<DeviceSwitch>(
          options.device,
          [this](SwitchRole role, bool down, std::uint64_t stamp) { onSwitch(role, down, stamp, deviceClock); },
          [this](const std::string& line) {
            std::cerr << "halmoret-host: " << line << std::endl;
            window.add(line);
          });
    // Until a key event comes, a reading of the X server's clock stands for one.
    if (!fromDevice)
      if (const std::optional<std::uint64_t> stamp = x11ServerTime()) eventClock.observe(*stamp, now());
    act(scanner.start(now()));
  }
}

void InteractiveSession::Impl::onSwitch(SwitchRole role, bool down, std::uint64_t stamp, EventClock& source) {
  const Millis t = now();
  const Millis at = source.toHost(stamp, t);
  if (removed) {
    // A long hold brings the keyboard back; the press selects nothing.
    if (down) recallTimer.start(static_cast<int>(recallHoldMs));
    else recallTimer.stop();
    return;
  }
  act(down ? scanner.switchDown(role, at, t) : scanner.switchUp(role, at, t));
}

void InteractiveSession::Impl::act(const ScanOutput& out) {
  if (out.show && !show(*out.show)) return;
  if (speakItems && out.show && !out.select) cueHighlighted(*out.show);
  if (out.select) {
    if (speakItems) cueHighlighted(*out.select);  // the key chosen, before what it sends
    deliverSelection();
  }
  switch (out.event) {
    case ScanEvent::GroupChosen: window.add("chose group " + std::to_string(core::scan::KeyGroup) + ": its keys one by one"); break;
    case ScanEvent::NothingShown: window.add("nothing is highlighted: the press chose nothing"); break;
    case ScanEvent::Stopped:
      window.add("scanning paused after " + std::to_string(scanner.settings().loops) +
                 " rounds without a press: press the switch to go on");
      break;
    case ScanEvent::Resumed: window.add("scanning again"); break;
    default: break;
  }
  schedule();
}

void InteractiveSession::Impl::schedule() {
  const std::optional<Millis> next = scanner.nextCall();
  if (!next) {
    timer.stop();
    return;
  }
  timer.start(static_cast<int>(std::max<Millis>(0, *next - now())));
}

// Auditory scanning: the caption of the key the step focused, or the group.
void InteractiveSession::Impl::cueHighlighted(hostkit::ScanStep step) {
  if (step.ID == core::scan::NoKey) return;
  if (step.nType != core::scan::Item) return speaker->cue(GroupCue);
  Result<std::string> caption = guard([&] { return hostkit::highlightedKeyCaption(*keyboard); });
  if (caption) speaker->cue(caption.value());
}

// The scanner has shown the selected key, which took the focus inside the
// keyboard window: Space on it has the key's own effects, with or without
// the window system's focus.
void InteractiveSession::Impl::deliverSelection() {
  filter->delivering = true;
  const Status delivered = guardVoid([&] { hostkit::pressHighlightedKey(*keyboard); });
  if (filter) filter->delivering = false;
  if (!delivered) report("selection", Result<Variant>(delivered.error()));
}

bool InteractiveSession::Impl::show(hostkit::ScanStep step) {
  if (report("scan step", keyboard->invoke("clsLindquay", "Timer",
                                           {Arg::byValue(step.ID), Arg::byValue(identity), Arg::byValue(step.nType)})))
    return true;
  // The window is closed or hidden: the next step would fail the same way.
  scanner.stop();
  timer.stop();
  window.add("scanning stopped");
  return false;
}

bool InteractiveSession::Impl::report(const std::string& what, const Result<Variant>& result) {
  if (result) return true;
  const std::string line = what + " failed: " + toString(result.error());
  std::cout << line << std::endl;
  window.add(line);
  return false;
}

void InteractiveSession::Impl::keyboardRemoved() {
  if (!scanner.scanning()) return;
  removed = true;
  scanner.stop();
  timer.stop();
  window.add("the keyboard was closed: scanning stopped. Hold the switch for " + std::to_string(recallHoldMs) +
             " ms, or press V on this window, to bring it back");
}

void InteractiveSession::Impl::bringBack() {
  if (!report("Visible", keyboard->invoke("Configuration", "Configure",
                                          {Arg::byValue(std::string("Visible")), Arg::byValue(std::string())})))
    return;
  removed = false;
  window.add("the keyboard is back: scanning again");
  act(scanner.start(now()));
}

void InteractiveSession::Impl::changeSpeed(double factor) {
  const Millis interval = std::clamp<Millis>(static_cast<Millis>(scanner.settings().intervalMs * factor),
                                             hostkit::MinIntervalMs, hostkit::MaxIntervalMs);
  scanner.setInterval(interval);
  window.add("interval " + std::to_string(interval) + " ms");
  if (!settingsFile.empty())
    if (const std::string problem = saveInterval(settingsFile, interval); !problem.empty()) window.add(problem);
  schedule();
}

InteractiveSession::InteractiveSession(const Options& options, Clock clock) {
  if (!clock) {
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    clock = [elapsed] { return static_cast<Millis>(elapsed->elapsed()); };
  }
  impl_ = std::make_unique<Impl>(options, std::move(clock));
}

InteractiveSession::~InteractiveSession() {
  impl_->timer.stop();
  impl_->device.reset();
  impl_->filter.reset();
  impl_->keyboard.reset();
}

void InteractiveSession::scanStep() { impl_->act(impl_->scanner.advance(impl_->now())); }

std::optional<hostkit::ScanStep> InteractiveSession::highlighted() const { return impl_->scanner.highlighted(); }
bool InteractiveSession::scanning() const { return impl_->scanner.scanning(); }
std::optional<hostkit::Millis> InteractiveSession::nextCall() const { return impl_->scanner.nextCall(); }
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
