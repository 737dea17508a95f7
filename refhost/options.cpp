/*
 * Turns the command line into Options and writes the help text. Each argument is either one of the
 * host's own options, which choose a session or ask for help, or a setting found in the host kit's
 * table and stored through it. Checks that depend on several arguments wait until all have been
 * read, and problems found on the way are thrown as UsageError. The host's own rows are kept in
 * the table's format so that the same formatter can print both.
 */
#include "refhost/options.h"

#include <stdexcept>

#include <halmoret/automation/error.h>
#include <halmoret/hostkit/settings_doc.h>

namespace halmoret::refhost {

namespace {

// Being noreturn, it lets a function such as codes() end in a call to it without returning a
// value.
[[noreturn]] void usage(const std::string& message) { throw UsageError(message); }

using hostkit::SettingType;

// These rows only describe the options; parseOptions compares the names itself, so a new option
// needs both a row and a branch there. Order matters: helpText prints the first three as sessions
// and the rest after a blank line.
constexpr hostkit::SettingInfo SessionRows[] = {
    {"script", "--script", "", "FILE", SettingType::Text, 0, 0, "", "", {},
     "run the host script FILE (- for standard input) and print its transcript"},
    {"demo", "--demo", "", "", SettingType::Flag, 0, 0, "", "", {},
     "run the built-in demonstration script, print its transcript and save a screenshot of the keyboard"},
    {"summarize", "--summarize", "", "FILE", SettingType::Text, 0, 0, "", "", {},
     "summarise a carer's log (--scan-log): selections a minute, refused and repeated presses, the reaction time, "
     "and the interval and ignore-repeat it suggests, with their rules"},
    {"help", "-h, --help", "", "", SettingType::Flag, 0, 0, "", "", {}, "show this text"},
};

// Puts the option's name before the parser's message and changes the exception to UsageError, the
// type main catches around parseOptions.
std::vector<int> codes(const std::string& option, const std::string& list) {
  try {
    return hostkit::keyCodes(list);
  } catch (const std::invalid_argument& e) {
    usage(option + ": " + e.what());
  }
}

}  // namespace

// Step counts as scanning here, while ScanPlan::scans() covers Item and Group only; the two are
// not interchangeable.
bool scans(ScanMode mode) { return mode == ScanMode::Item || mode == ScanMode::Group || mode == ScanMode::Step; }

std::span<const hostkit::SettingInfo> sessionOptionRows() { return SessionRows; }

Options parseOptions(const std::vector<std::string>& arguments, const Options& base) {
  Options o = base;
  bool interactiveOption = false;
  // Repeating one session option is accepted, but "--demo --summarize log" is refused at the
  // second. A session already set in `base` counts as chosen too.
  auto choose = [&](SessionKind kind, const std::string& option) {
    if (o.session != SessionKind::Default && o.session != kind) usage(option + " goes with no other session option");
    o.session = kind;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    // Takes the next argument whatever it looks like and moves the loop past it: "--script --demo"
    // reads a script named "--demo". It must be called once per option, or it would swallow
    // another argument.
    auto value = [&]() -> const std::string& {
      if (i + 1 == arguments.size()) usage(a + " needs a value");
      return arguments[++i];
    };
    // Looked up first but used last, so the host's own names win over a table setting spelt the
    // same.
    const hostkit::SettingInfo* setting = a.starts_with("--") ? hostkit::findSetting(a) : nullptr;
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--script") {
      choose(SessionKind::Script, a);
      o.scriptPath = value();
    } else if (a == "--demo") {
      choose(SessionKind::Demo, a);
    } else if (a == "--summarize") {
      choose(SessionKind::Summarize, a);
      o.summarizePath = value();
    } else if (setting) {
      try {
        // A flag takes no argument and is stored as "on", so value() is not called for it and the
        // next argument stays an option.
        hostkit::setSetting(o, setting->name, setting->type == SettingType::Flag ? "on" : value());
      } catch (const hostkit::SettingError& e) {
        usage(std::string("bad setting: ") + e.what());
      }
      interactiveOption = true;
    } else {
      usage("unknown option \"" + a + "\"");
    }
  }
  // Decided after the loop so that order makes no difference: a setting before or after --demo is
  // refused alike, and a setting alone selects the interactive session.
  if (interactiveOption) {
    if (o.session != SessionKind::Default) usage("--mode, the scanner's options and --speak are for the interactive session only");
    o.session = SessionKind::Interactive;
  }
  // Built from the final strings, whether they came from `base` or the command line, so a bad code
  // list in `base` is also reported under its option name.
  o.device = {.device = o.switchDevice,
              .selectCodes = codes("--switch-select", o.switchSelect),
              .moveCodes = codes("--switch-move", o.switchMove),
              .grab = o.switchGrab};
  // What one setting's range cannot say: back-out against hold, a pattern against the mode.
  try {
    // Checking once at the end lets two settings that are valid only together be given in either
    // order.
    hostkit::checkSettings(o.scan);
  } catch (const automation::Error& e) {
    usage("bad setting: " + e.description());
  }
  return o;
}

std::string helpText(bool inBuildTree, const std::string& installedDocs) {
  // In the build tree `installedDocs` is not used.
  const std::string docs = inBuildTree ? "docs/host-script.md in the source tree" : installedDocs + "/docs/host-script.md";
  const std::string registry =
      inBuildTree ? "halmoret-registry.json beside this program in the build tree"
                  : "$XDG_CACHE_HOME/halmoret/halmoret-host-registry.json (~/.cache/halmoret/)";
  const std::span<const hostkit::SettingInfo> session = sessionOptionRows();
  return "Usage: halmoret-host [OPTION]...\n"
         "The reference host: creates Halmoret keyboards by ProgID and shows what its\n"
         "hub and sentence components hear.\n"
         "\n"
         "With no option: an interactive session when there is a display (DISPLAY or\n"
         "WAYLAND_DISPLAY), else the demonstration.\n"
         "\n"
         "Interactive session (needs a display; times in milliseconds):\n" +
         hostkit::settingsHelp(hostkit::settingsTable()) +
         "  Space or Enter is the switch: the host's scanner decides what it selects,\n"
         "  by the moment it went down. Closing the host's window ends the session.\n"
         "  Settings may be kept in $XDG_CONFIG_HOME/halmoret/host.json\n"
         "  (~/.config/halmoret/host.json): see halmoret-host(1). Options override them.\n"
         "\n"
         "Sessions without a window (scripts: see " + docs + "):\n" +
         hostkit::settingsHelp(session.first(3)) + "\n" + hostkit::settingsHelp(session.subspan(3)) +
         "\n"
         "The keyboard module is registered into $HALMORET_REGISTRY, or when that is\n"
         "not set into " + registry + ".\n"
         "\n"
         "Exit status: 0 when the session ran (calls in a script may fail), 1 when\n"
         "the keyboard module cannot be registered or the screenshot cannot be saved,\n"
         "2 for a bad command line, an unreadable script or log, or a malformed script\n"
         "line.\n";
}

}  // namespace halmoret::refhost
