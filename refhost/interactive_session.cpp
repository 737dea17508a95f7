/*
 * Runs a hostkit::Session with the host's window and recording components around it. Calls the
 * components hear go to the transcript and then to an observer, which words them for the window
 * and tells the kit of sentences and withdrawals. The kit's own lines arrive through say(), and
 * keys typed on the window change the speed or bring the keyboard back. Window, HostSession and
 * kit are made in that order, each relying on the ones before it.
 */
#include "refhost/interactive_session.h"

#include <QApplication>
#include <algorithm>
#include <iostream>

#include <halmoret/automation/class_table.h>
#include <halmoret/hostkit/session.h>
#include "refhost/host_session.h"
#include "refhost/host_window.h"
#include "refhost/host_words.h"
#include "refhost/settings_file.h"

namespace halmoret::refhost {

namespace {

using namespace automation;
using hostkit::Millis;
using hostkit::SessionLine;

// What + and - on the host's window change the interval by.
constexpr double SpeedStep = 1.25;

}  // namespace

// The kit's session with the host's window and its recording components:
// every line of the session is shown on the window, failures also on
// standard output, the device's and the speech's on standard error.
struct InteractiveSession::Impl {
  Impl(const Options& options, Clock clock);
  void say(SessionLine kind, const std::string& line);
  void changeSpeed(double factor);

  // Comes before `session`, whose sink writes to it, and before `kit`, whose report does so
  // through say().
  HostWindow window;
  HostSession session;
  std::unique_ptr<hostkit::Session> kit;
  std::string settingsFile;
};

InteractiveSession::Impl::Impl(const Options& options, Clock clock)
    : window(options.mode),
      session([this](const std::string& line) {
        std::cout << line << std::endl;
        // Host calls are left out here because the observer below adds them in words. The prefix
        // must match the one unhandledLine() writes.
        if (line.starts_with("unhandled ")) window.add(line);
      }),
      settingsFile(options.settingsFile) {
  // The recording components of `session` are already in place, so the kit is told to do without
  // its own.
  kit = std::make_unique<hostkit::Session>(
      options, hostkit::SessionOptions{.report = [this](SessionLine kind, const std::string& line) { say(kind, line); },
                                       .clock = std::move(clock),
                                       .components = false,
                                       .device = options.device});
  // Hooked up only now because the observer uses `kit`. The highlight is read while the call is
  // being handled, so the line names the step showing at that moment.
  session.onHostCall([this](const HostCall& call) {
    window.add(inWords(call, kit->highlighted()));
    if (call.method == "Communicate" && !call.stringArgs.empty()) kit->sentenceSent(call.stringArgs[0]);
    if (call.method == "VKRemoveMe") kit->keyboardClosed();
  });
  window.onKey([this](int key) {
    // On many keyboard layouts + is Shift with the = key, so = counts as + and Shift is not
    // needed.
    if (key == Qt::Key_Plus || key == Qt::Key_Equal) changeSpeed(1 / SpeedStep);
    if (key == Qt::Key_Minus) changeSpeed(SpeedStep);
    if (key == Qt::Key_V) kit->bringBack();
  });
  // Last, so that calls the keyboard makes to the host while it is created or set already find the
  // observer.
  kit->setKeyboard(CreateObject(hostkit::keyboardProgId(options.mode)).value());
}

void InteractiveSession::Impl::say(SessionLine kind, const std::string& line) {
  if (kind == SessionLine::Failure) std::cout << line << std::endl;
  if (kind == SessionLine::Device || kind == SessionLine::Speech) std::cerr << "halmoret-host: " << line << std::endl;
  window.add(line);
}

// The factor applies to the interval, so a smaller one is faster: from 1000 ms, + gives 1000 /
// 1.25 = 800, and - then gives 800 * 1.25 = 1000. Fractions of a millisecond are cut off.
void InteractiveSession::Impl::changeSpeed(double factor) {
  kit->setInterval(static_cast<Millis>(kit->scanSettings().intervalMs * factor));
  // What is saved is the interval read back from the kit, not the product computed above. A failed
  // save only adds a line to the window; the new speed stays in use.
  if (!settingsFile.empty())
    if (const std::string problem = saveInterval(settingsFile, kit->scanSettings().intervalMs); !problem.empty())
      window.add(problem);
}

InteractiveSession::InteractiveSession(const Options& options, Clock clock)
    : impl_(std::make_unique<Impl>(options, std::move(clock))) {}

InteractiveSession::~InteractiveSession() { impl_->kit.reset(); }

void InteractiveSession::scanStep() { impl_->kit->scanStep(); }
std::optional<hostkit::ScanStep> InteractiveSession::highlighted() const { return impl_->kit->highlighted(); }
bool InteractiveSession::scanning() const { return impl_->kit->scanning(); }
std::optional<hostkit::Millis> InteractiveSession::nextCall() const { return impl_->kit->nextCall(); }
Object& InteractiveSession::keyboard() { return impl_->kit->keyboard(); }
HostComponents& InteractiveSession::components() { return impl_->session.components(); }
std::vector<std::string> InteractiveSession::shownLines() const { return impl_->window.lines(); }

// Needs the QApplication to exist already. A failure while the session is being built is printed
// and gives 1 without entering the event loop; otherwise `session` lives until the loop ends, and
// the loop's exit code is returned.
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
