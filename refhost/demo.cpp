/*
 * Plays the built-in script through a session that prints each transcript line to standard output,
 * then pictures the keyboard the script leaves behind.
 */
#include "refhost/demo.h"

#include <iostream>

#include "refhost/host_session.h"
#include "refhost/keyboard_window_access.h"
#include "refhost/script_runner.h"

namespace halmoret::refhost {

namespace {
// The object of the demonstration script whose window is pictured.
constexpr const char* Pictured = "kb";
}  // namespace

int runDemo(const std::string& screenshot) {
  HostSession session([](const std::string& line) { std::cout << line << std::endl; });
  ScriptRunner runner(session);
  runner.run(parseScript(demoScript(), "demo.hscript"));
  // Only the picture is guarded: a missing keyboard or a failed save gives exit status 1, while an
  // error thrown by parsing or running the script leaves runDemo as an exception.
  const automation::Status saved = automation::guardVoid([&] {
    const automation::ObjectPtr keyboard = runner.object(Pictured);
    if (!keyboard) throw automation::Error(automation::errc::ObjectNotSet, "the demonstration has no keyboard left");
    KeyboardWindow(*keyboard).saveScreenshot(screenshot);
  });
  if (!saved) {
    std::cerr << "halmoret-host: no screenshot: " << toString(saved.error()) << "\n";
    return 1;
  }
  std::cout << "Screenshot of the keyboard: " << screenshot << std::endl;
  return 0;
}

}  // namespace halmoret::refhost
