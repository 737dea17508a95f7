// A host that takes its script a line at a time on standard input and runs
// each line as it comes, with the event loop running in between, so that a
// test program can look at the keyboard from outside between two steps
// (the accessibility test does, as a screen reader would). The transcript is
// halmoret-host's: each command's lines end with its result, "ok" or
// "error N: ...". The host ends at the end of its input.

#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>
#include <iostream>
#include <string>

#include <halmoret/forms/application.h>
#include "refhost/host_session.h"
#include "refhost/module_registration.h"
#include "refhost/script.h"
#include "refhost/script_runner.h"

using namespace halmoret;

int main(int argc, char** argv) {
  forms::Application application(argc, argv);
  if (const automation::Status registered = refhost::registerModule(HALMORET_MODULE_PATH, HALMORET_BUILD_REGISTRY);
      !registered) {
    std::cerr << "line_host: cannot register the keyboard module: " << toString(registered.error()) << "\n";
    return 1;
  }
  refhost::HostSession session([](const std::string& line) { std::cout << line << std::endl; });
  auto runner = std::make_unique<refhost::ScriptRunner>(session);

  std::string pending;
  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, [&] {
    char buffer[4096];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n <= 0) {
      input.setEnabled(false);
      runner.reset();  // releases the keyboards while the application exists
      QCoreApplication::quit();
      return;
    }
    pending.append(buffer, static_cast<std::size_t>(n));
    // A command may run the event loop (wait): no new input meanwhile.
    input.setEnabled(false);
    for (std::size_t end; (end = pending.find('\n')) != std::string::npos;) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      try {
        runner->run(refhost::parseScript(line, "<stdin>"));
      } catch (const refhost::ScriptError& e) {
        std::cout << "malformed: " << e.what() << std::endl;
      }
    }
    input.setEnabled(true);
  });
  return application.exec();
}
