#include "refhost/options.h"

#include <charconv>

namespace halmoret::refhost {

namespace {

[[noreturn]] void usage(const std::string& message) { throw UsageError(message); }

ScanMode mode(const std::string& value) {
  if (value == "item") return ScanMode::Item;
  if (value == "group") return ScanMode::Group;
  if (value == "directed") return ScanMode::Directed;
  if (value == "activate") return ScanMode::Activate;
  usage("unknown mode \"" + value + "\" (item, group, directed or activate)");
}

int interval(const std::string& value) {
  int ms = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), ms);
  if (ec != std::errc() || end != value.data() + value.size() || ms < 100 || ms > 60000)
    usage("bad interval \"" + value + "\" (milliseconds, 100 to 60000)");
  return ms;
}

}  // namespace

Options parseOptions(const std::vector<std::string>& arguments) {
  Options o;
  bool interactiveOption = false;
  auto choose = [&](SessionKind kind, const std::string& option) {
    if (o.session != SessionKind::Default && o.session != kind) usage(option + " goes with no other session option");
    o.session = kind;
  };
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& a = arguments[i];
    auto value = [&]() -> const std::string& {
      if (i + 1 == arguments.size()) usage(a + " needs a value");
      return arguments[++i];
    };
    if (a == "--help" || a == "-h") {
      o.help = true;
    } else if (a == "--script") {
      choose(SessionKind::Script, a);
      o.scriptPath = value();
    } else if (a == "--demo") {
      choose(SessionKind::Demo, a);
    } else if (a == "--mode") {
      o.mode = mode(value());
      interactiveOption = true;
    } else if (a == "--interval") {
      o.intervalMs = interval(value());
      interactiveOption = true;
    } else if (a == "--speak") {
      o.speak = true;
      interactiveOption = true;
    } else {
      usage("unknown option \"" + a + "\"");
    }
  }
  if (interactiveOption) {
    if (o.session != SessionKind::Default) usage("--mode, --interval and --speak are for the interactive session only");
    o.session = SessionKind::Interactive;
  }
  return o;
}

std::string helpText(bool inBuildTree, const std::string& installedDocs) {
  const std::string docs = inBuildTree ? "docs/host-script.md in the source tree" : installedDocs + "/host-script.md";
  const std::string registry =
      inBuildTree ? "halmoret-registry.json beside this program in the build tree"
                  : "$XDG_CACHE_HOME/halmoret/halmoret-host-registry.json (~/.cache/halmoret/)";
  return "Usage: halmoret-host [OPTION]...\n"
         "The reference host: creates Halmoret keyboards by ProgID and shows what its\n"
         "hub and sentence components hear.\n"
         "\n"
         "With no option: an interactive session when there is a display (DISPLAY or\n"
         "WAYLAND_DISPLAY), else the demonstration.\n"
         "\n"
         "Interactive session (needs a display):\n"
         "  --mode item        scan keys 1 to 4, one a step (the default)\n"
         "  --mode group       row-column scanning: the group is highlighted, a press\n"
         "                     steps into it, its keys are highlighted one by one and\n"
         "                     a press selects one; a round with no press goes back\n"
         "                     to the group\n"
         "  --mode directed    no scanning; move the highlight with I (up), M (down),\n"
         "                     J (left) and K (right); only key One (Space or Enter:\n"
         "                     the sentence) and the Next key (Space) act\n"
         "  --mode activate    a keyboard without scanning (Halmoret.Activate)\n"
         "  --interval MS      milliseconds per scan step, 100 to 60000 (default 1200)\n"
         "  --speak            speak each sentence received with espeak-ng -v el; when\n"
         "                     it is missing or cannot speak, says so once and goes on\n"
         "  Space or Enter is the switch: it acts only on what is highlighted. Closing\n"
         "  the host's window ends the session.\n"
         "\n"
         "Scripted sessions:\n"
         "  --script FILE      run the host script FILE (- for standard input) and print\n"
         "                     its transcript; see " + docs + "\n"
         "  --demo             run the built-in demonstration script, print its\n"
         "                     transcript and save a screenshot of the keyboard\n"
         "\n"
         "  -h, --help         show this text\n"
         "\n"
         "The keyboard module is registered into $HALMORET_REGISTRY, or when that is\n"
         "not set into " + registry + ".\n"
         "\n"
         "Exit status: 0 when the session ran (calls in a script may fail), 1 when\n"
         "the keyboard module cannot be registered or the screenshot cannot be saved,\n"
         "2 for a bad command line, an unreadable script or a malformed script line.\n";
}

}  // namespace halmoret::refhost
