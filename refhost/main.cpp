// halmoret-host: the reference host. It registers its three recording host
// components in-process and the keyboard module into a registry, and creates
// keyboards by ProgID only.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>

#include <halmoret/automation/error.h>
#include <halmoret/hostkit/scan_log_summary.h>
#include <halmoret/forms/application.h>
#include "refhost/demo.h"
#include "refhost/host_session.h"
#include "refhost/interactive_session.h"
#include "refhost/module_registration.h"
#include "refhost/options.h"
#include "refhost/script_file.h"
#include "refhost/script_runner.h"
#include "refhost/settings_file.h"
#include "refhost/window_system.h"

namespace {

using namespace halmoret;
using namespace halmoret::refhost;

// Returns the status instead of exiting, so a caller can write `return usageError(...)` and still
// unwind normally.
int usageError(const std::string& message) {
  std::cerr << "halmoret-host: " << message << "\nTry 'halmoret-host --help'.\n";
  return 2;
}

bool haveDisplay() {
  // A variable that is set but empty counts as no display.
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"})
    if (const char* value = std::getenv(name); value && *value) return true;
  return false;
}

int runScript(const std::vector<Command>& commands) {
  // std::endl flushes after each line, so a reader at the other end of a pipe sees the transcript
  // as it grows.
  HostSession session([](const std::string& line) { std::cout << line << std::endl; });
  ScriptRunner(session).run(commands);
  return 0;
}

// The carer's log summarised on standard output.
int summarize(const std::string& path) {
  std::error_code error;
  // A directory can be opened as an ifstream on Linux, so the kind of file is tested first. With
  // the error_code overload a path that cannot be examined gives false here instead of throwing.
  if (!std::filesystem::is_regular_file(path, error)) return usageError("cannot read the log " + path + ": not a file");
  std::ifstream log(path);
  if (!log) return usageError("cannot read the log " + path);
  try {
    std::cout << hostkit::describe(hostkit::summarizeScanLog(log));
  } catch (const automation::Error& e) {
    // A log that opens but cannot be summarised ends with status 2, like one that cannot be read.
    return usageError(path + ": " + e.description());
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options options;
  try {
    options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const UsageError& e) {
    return usageError(e.what());
  }
  // Help and the log summary return before any window system or module is touched, so both work
  // without a display.
  if (options.help) {
    std::cout << helpText(runsInBuildTree(), installedDocumentation().string());
    return 0;
  }

  if (options.session == SessionKind::Summarize) return summarize(options.summarizePath);

  const bool display = haveDisplay();
  // With DISPLAY=:0 Default becomes Interactive; with neither variable set it becomes Demo. An
  // interactive session that was asked for is not turned into the demonstration but refused by the
  // next test.
  if (options.session == SessionKind::Default) options.session = display ? SessionKind::Interactive : SessionKind::Demo;
  if (options.session == SessionKind::Interactive && !display)
    return usageError("the interactive session needs a display (DISPLAY or WAYLAND_DISPLAY)");

  // A malformed script runs no line at all, so it is read and checked first.
  std::vector<Command> script;
  if (options.session == SessionKind::Script) {
    const ScriptFile file = readScriptFile(options.scriptPath);
    if (!file.problem.empty()) {
      std::cerr << "halmoret-host: " << file.problem << "\n";
      return 2;
    }
    try {
      // The second argument is the source named in error messages, so a bad third line read from
      // standard input is reported as "<stdin>:3: ...".
      script = parseScript(file.text, options.scriptPath == "-" ? "<stdin>" : options.scriptPath);
    } catch (const ScriptError& e) {
      std::cerr << "halmoret-host: " << e.what() << "\n";
      return 2;
    }
  }

  // Checked before the Application is built, because Qt aborts the process when it cannot load a
  // platform plugin, and then no message or status of ours would be given.
  const WindowSystemCheck windows = checkWindowSystem(chooseWindowSystem(), platformPluginDirectories());
  if (!windows.problem.empty()) {
    std::cerr << "halmoret-host: cannot open windows on " << windows.problem << "\n";
    return 1;
  }
  // Qt reads QT_QPA_PLATFORM while the application object is constructed, so it must be set by
  // now. The guard is put up just before that construction and told just after it that the start
  // succeeded.
  setenv("QT_QPA_PLATFORM", windows.platform.c_str(), 1);
  guardWindowSystemStart(windows.platform);
  forms::Application application(argc, argv);
  windowSystemStarted();

  const HostFiles files = locateHostFiles();
  // Must come before the sessions below, which create keyboards by ProgID.
  if (const automation::Status registered = registerModule(files.module, files.registry); !registered) {
    std::cerr << "halmoret-host: cannot register the keyboard module " << files.module.string() << ": "
              << toString(registered.error()) << "\n";
    return 1;
  }

  switch (options.session) {
    case SessionKind::Script: return runScript(script);
    case SessionKind::Demo: return runDemo(files.screenshot.string());
    case SessionKind::Interactive:
    case SessionKind::Default: break;
  }
  // The arguments are handed over afresh, not `options`, so a change made to `options` above does
  // not reach the interactive session.
  return runInteractive(interactiveOptions(std::vector<std::string>(argv + 1, argv + argc)));
}
