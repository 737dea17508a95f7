/*
 * Gives the window tests a live keyboard window, an owner that logs what the window raises, and
 * the hub's calls as text. The constructor connects the owner, open() brings the window up to the
 * point where it takes input, and the destructor takes it down. Tests then compare the two logs
 * with expected strings.
 */
#include "window_fixture.h"

#include <QTest>

#include "forms/qt_access_p.h"
#include <halmoret/host/progids.h>

namespace halmoret::window {

automation::Status RecordingOwner::handleEvent(std::string_view event, automation::Args& args) {
  events.push_back(std::string(event) + "(" + automation::describe(args) + ")");
  // Runs after the event is logged and before its outcome is decided, so it also runs for an event
  // that fails.
  if (whileHandling) whileHandling();
  if (event == failing) return automation::Error(automation::errc::Failed, "the owner failed");
  return automation::Done{};
}

WindowTest::WindowTest() { window->events().connect(&owner); }

WindowTest::~WindowTest() {
  // Disconnected first, so that closing the window raises nothing on the owner; the events left
  // over are then processed while the other members still exist.
  if (window) window->events().connect(nullptr);
  window.reset();
  testing::processEvents();
}

void WindowTest::open(automation::Bool16 supportsScanning, std::int16_t directedScanning) {
  window->Init(supportsScanning);
  window->setStrClassID(Identity);
  window->setDirectedScanning(directedScanning);
  window->setTop(100);
  window->setLeft(1000);
  window->show();
  window->setFocus();
  // A failed ASSERT returns from open() only; the calling test carries on.
  ASSERT_TRUE(QTest::qWaitForWindowActive(forms::widgetOf(window->form())));
}

core::Control& WindowTest::control(const std::string& name) {
  for (core::Control* c : window->controls())
    if (c->name() == name) return *c;
  throw std::logic_error("no control " + name);
}

std::vector<std::string> WindowTest::hubCalls() const {
  std::vector<std::string> out;
  for (const refhost::HostCall& call : hosts.calls()) {
    if (call.progId != host::progid::Hub) continue;
    std::string line = call.method + "(";
    // Arguments "a" and "b" of VKInit give "VKInit(a,b)".
    for (std::size_t i = 0; i < call.stringArgs.size(); ++i) line += (i ? "," : "") + call.stringArgs[i];
    out.push_back(line + ")");
  }
  return out;
}

}  // namespace halmoret::window
