// The session: the scanner's answers carried out on the keyboard, its timer
// on the event loop, the switches handed to it on the session's clock, and
// the recall hold while the keyboard is closed.
#include <halmoret/hostkit/session.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <optional>
#include <stdexcept>

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/error.h>
#include <halmoret/core/scan_vocabulary.h>
#include <halmoret/forms/key_switch.h>
#include <halmoret/host/progids.h>
#include <halmoret/hostkit/device_switch_loop.h>
#include <halmoret/hostkit/event_clock.h>
#include <halmoret/hostkit/host_kit.h>
#include <halmoret/hostkit/scan_log.h>
#include <halmoret/hostkit/selection.h>
#include <halmoret/hostkit/speaker.h>
#include "automation/nested_calls_p.h"
#include "hostkit/session/keyboard_calls_p.h"
#include "hostkit/session/x11_server_time_p.h"

namespace halmoret::hostkit {

using namespace automation;

namespace {

// What auditory scanning says for the group step: "all the keys".
constexpr const char* GroupCue = "όλα τα πλήκτρα";

bool scans(SessionMode mode) { return mode == SessionMode::Item || mode == SessionMode::Group || mode == SessionMode::Step; }

std::function<Millis()> steadyClock() {
  auto elapsed = std::make_shared<QElapsedTimer>();
  elapsed->start();
  return [elapsed] { return static_cast<Millis>(elapsed->elapsed()); };
}

DeviceSwitchConfig deviceFromSettings(const Settings& s) {
  try {
    return {.device = s.switchDevice,
            .selectCodes = keyCodes(s.switchSelect),
            .moveCodes = keyCodes(s.switchMove),
            .axes = {},
            .grab = s.switchGrab};
  } catch (const std::invalid_argument& bad) {
    throw Error(errc::InvalidCall, std::string("switch device: ") + bad.what());
  }
}

}  // namespace

const char* keyboardProgId(SessionMode mode) {
  return mode == SessionMode::Activate ? host::progid::Activate : host::progid::Scannable;
}

struct HALMORET_HOSTKIT_NO_EXPORT Session::Impl {
  Impl(const Settings& settings, SessionOptions options)
      : settings(settings),
        options(std::move(options)),
        clock(this->options.clock ? this->options.clock : steadyClock()),
        scanner(settings.scan),
        device(this->options.device ? *this->options.device : deviceFromSettings(settings)) {
    if (settings.speak || settings.speakItems) {
      speaker = std::make_unique<Speaker>(
          [this](const std::string& problem) { line(SessionLine::Speech, problem); },
          SpeechSettings{.cueVoice = settings.cueVoice, .cueRate = settings.cueRate, .cueVolume = settings.cueVolume});
      voice = {.speak = [this](const std::string& s) { speaker->speak(s); },
               .cue = [this](const std::string& s) { speaker->cue(s); }};
    }
    if (this->options.components)
      kit = std::make_unique<HostKit>(Callbacks{
          .VKRemoveMe = [this](const std::string&) { keyboardClosed(); },
          .Communicate = [this](const std::string& text, const std::string&) { sentenceSent(text); },
      });
    if (settings.scanLog) try {
        scanLog.emplace(ScanLog::defaultDirectory());
      } catch (const Error& e) {
        line(SessionLine::Failure, "scan log: " + e.description() + ": the session goes on without it");
      }
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [this] { act(advance()); });
    recallTimer.setSingleShot(true);
    QObject::connect(&recallTimer, &QTimer::timeout, [this] { bringBack(); });
  }

  void line(SessionLine kind, const std::string& text) const {
    if (options.report) options.report(kind, text);
  }
  void start();
  // The scanner's calls, through the carer's log when one is kept.
  ScanOutput startScan() { return scanLog ? scanLog->start(scanner, clock()) : scanner.start(clock()); }
  ScanOutput advance() { return scanLog ? scanLog->advance(scanner, clock()) : scanner.advance(clock()); }
  void act(const ScanOutput& out);
  void schedule();
  void onSwitch(const SwitchEvent& event, EventClock& source);
  void deliverSelection();
  void cueHighlighted(ScanStep step);
  bool show(ScanStep step);
  void sentenceSent(const std::string& text);
  void keyboardClosed();
  void bringBack();

  Settings settings;
  SessionOptions options;
  std::function<Millis()> clock;
  Scanner scanner;
  std::optional<ScanLog> scanLog;  // the carer's log, when the settings keep one
  DeviceSwitchConfig device;
  std::unique_ptr<Speaker> speaker;  // the kit's, unless the host gave a voice
  SessionVoice voice;
  std::unique_ptr<HostKit> kit;
  std::unique_ptr<KeyboardCalls> keyboard;
  EventClock keyClock;  // one per source of events: the window system's keys or the device
  EventClock deviceClock;
  QTimer timer;
  QTimer recallTimer;  // a long hold while the keyboard is away brings it back
  bool removed = false;
  // Space or Enter on any window of the process, auto-repeat never counting.
  std::unique_ptr<forms::KeySwitch> keySwitch;
  std::unique_ptr<LoopDeviceSwitch> deviceSwitch;
};

void Session::Impl::start() {
  if (!scans(settings.mode)) return;
  const bool fromDevice = !device.device.empty();
  // With a switch device, Space and Enter typed on the keyboard are
  // nobody's switch: they are kept from the keys all the same. Two
  // switches: Space moves (step scanning) or starts and stops the scan
  // (the two-switch pattern), Enter selects.
  const bool twoSwitches = settings.mode == SessionMode::Step || settings.scan.pattern == ScanPattern::TwoSwitch;
  keySwitch = std::make_unique<forms::KeySwitch>(
      [this, fromDevice, twoSwitches](forms::KeySwitch::Key key, bool down, std::uint64_t stamp) {
        const SwitchRole role =
            twoSwitches && key == forms::KeySwitch::Key::Space ? SwitchRole::Move : SwitchRole::Select;
        if (!fromDevice) onSwitch({.role = role, .down = down, .stampMs = stamp}, keyClock);
      });
  if (fromDevice) {
    try {
      deviceSwitch = std::make_unique<LoopDeviceSwitch>(
          device, [this](const SwitchEvent& e) { onSwitch(e, deviceClock); },
          [this](const std::string& text) { line(SessionLine::Device, text); });
    } catch (const std::invalid_argument& bad) {
      throw Error(errc::InvalidCall, std::string("switch device: ") + bad.what());
    }
  } else if (const std::optional<std::uint64_t> stamp = x11ServerTime()) {
    // Until a key event comes, a reading of the X server's clock stands for one.
    keyClock.observe(*stamp, clock());
  }
  act(startScan());
}

void Session::Impl::onSwitch(const SwitchEvent& event, EventClock& source) {
  const Millis t = clock();
  const Millis at = source.toHost(event.stampMs, t);
  if (removed) {
    // A long hold brings the keyboard back; the press selects nothing.
    if (event.down) recallTimer.start(static_cast<int>(settings.recallHoldMs));
    else recallTimer.stop();
    return;
  }
  if (scanLog)
    act(event.down ? scanLog->switchDown(scanner, event.role, at, t) : scanLog->switchUp(scanner, event.role, at, t));
  else
    act(event.down ? scanner.switchDown(event.role, at, t) : scanner.switchUp(event.role, at, t));
}

void Session::Impl::act(const ScanOutput& out) {
  if (out.show && !show(*out.show)) return;
  if (settings.speakItems && out.show && !out.select) cueHighlighted(*out.show);
  if (out.select) {
    if (settings.speakItems) cueHighlighted(*out.select);  // the key chosen, before what it sends
    deliverSelection();
  }
  switch (out.event) {
    case ScanEvent::GroupChosen:
      line(SessionLine::Status, "chose group " + std::to_string(core::scan::KeyGroup) + ": its keys one by one");
      break;
    case ScanEvent::NothingShown: line(SessionLine::Status, "nothing is highlighted: the press chose nothing"); break;
    case ScanEvent::Stopped:
      line(SessionLine::Status, "scanning paused after " + std::to_string(scanner.settings().loops) +
                                    " rounds without a press: press the switch to go on");
      break;
    case ScanEvent::Resumed: line(SessionLine::Status, "scanning again"); break;
    default: break;
  }
  schedule();
}

void Session::Impl::schedule() {
  const std::optional<Millis> next = scanner.nextCall();
  if (!next) {
    timer.stop();
    return;
  }
  timer.start(static_cast<int>(std::max<Millis>(0, *next - clock())));
}

// Auditory scanning: the caption of the key the step focused, or the group.
void Session::Impl::cueHighlighted(ScanStep step) {
  if (step.ID == core::scan::NoKey || !voice.cue) return;
  if (step.nType != core::scan::Item) return voice.cue(GroupCue);
  if (const std::optional<std::string> caption = keyboard->caption()) voice.cue(*caption);
}

// The scanner has shown the selected key, which took the focus inside the
// keyboard window: Space on it has the key's own effects, with or without
// the window system's focus.
void Session::Impl::deliverSelection() {
  keySwitch->setPassing(true);
  keyboard->press();
  if (keySwitch) keySwitch->setPassing(false);
}

bool Session::Impl::show(ScanStep step) {
  if (keyboard->timer(step)) return true;
  // The window is closed or hidden: the next step would fail the same way.
  scanner.stop();
  timer.stop();
  line(SessionLine::Status, "scanning stopped");
  return false;
}

void Session::Impl::sentenceSent(const std::string& text) {
  if (options.sentence) options.sentence(text);
  if (settings.speak && voice.speak) voice.speak(text);
}

void Session::Impl::keyboardClosed() {
  if (!scanner.scanning()) return;
  removed = true;
  scanner.stop();
  timer.stop();
  line(SessionLine::Status, "the keyboard was closed: scanning stopped. Hold the switch for " +
                                std::to_string(settings.recallHoldMs) + " ms, or press V on this window, to bring it back");
}

void Session::Impl::bringBack() {
  if (!removed || !keyboard->makeVisible()) return;
  removed = false;
  line(SessionLine::Status, "the keyboard is back: scanning again");
  act(startScan());
}

Session::Session(const Settings& settings, SessionOptions options)
    : impl_(std::make_unique<Impl>(settings, std::move(options))) {}

Session::~Session() {
  impl_->timer.stop();
  impl_->deviceSwitch.reset();
  impl_->keySwitch.reset();
  impl_->keyboard.reset();
  impl_->speaker.reset();
}

void Session::setVoice(SessionVoice voice) {
  impl_->voice = std::move(voice);
  impl_->speaker.reset();
}

void Session::setKeyboard(ObjectPtr keyboard) {
  if (!keyboard) throw Error(errc::InvalidCall, "Session::setKeyboard: no keyboard");
  if (impl_->keyboard) throw Error(errc::InvalidCall, "Session::setKeyboard: the session has its keyboard");
  impl_->keyboard = std::make_unique<KeyboardCalls>(
      std::move(keyboard), [d = impl_.get()](const std::string& text) { d->line(SessionLine::Failure, text); });
  impl_->keyboard->prepare(impl_->settings.mode);
  // The user's moves start from key One, where the keyboard's cursor is:
  // highlight it and give it the focus that the letter keys go to.
  if (impl_->settings.mode == SessionMode::Directed) impl_->show({core::scan::ScannedKeys[0], core::scan::Item});
  impl_->start();
}

Object& Session::keyboard() {
  if (!impl_->keyboard) throw Error(errc::InvalidCall, "Session::keyboard: no keyboard yet");
  return impl_->keyboard->object();
}

int Session::run() {
  if (!QCoreApplication::instance()) throw Error(errc::InvalidCall, "Session::run: no application is open");
  // As forms::Application::exec: an application closed inside the loop
  // goes once the loop has returned.
  const NestedCall nested;
  return QCoreApplication::exec();
}
void Session::quit(int code) { QCoreApplication::exit(code); }
void Session::sentenceSent(const std::string& sentence) { impl_->sentenceSent(sentence); }
void Session::keyboardClosed() { impl_->keyboardClosed(); }
void Session::bringBack() { impl_->bringBack(); }

void Session::setInterval(Millis intervalMs) {
  const Millis interval = std::clamp(intervalMs, MinIntervalMs, MaxIntervalMs);
  impl_->scanner.setInterval(interval);
  impl_->line(SessionLine::Status, "interval " + std::to_string(interval) + " ms");
  impl_->schedule();
}

void Session::scanStep() { impl_->act(impl_->advance()); }
std::optional<ScanStep> Session::highlighted() const { return impl_->scanner.highlighted(); }
bool Session::scanning() const { return impl_->scanner.scanning(); }
std::optional<Millis> Session::nextCall() const { return impl_->scanner.nextCall(); }
const ScanSettings& Session::scanSettings() const { return impl_->scanner.settings(); }

}  // namespace halmoret::hostkit
