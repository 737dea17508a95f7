#include "refhost/options.h"

#include <algorithm>
#include <charconv>

#include <halmoret/automation/error.h>

namespace halmoret::refhost {

namespace {

[[noreturn]] void usage(const std::string& message) { throw UsageError(message); }

ScanMode mode(const std::string& value) {
  if (value == "item") return ScanMode::Item;
  if (value == "group") return ScanMode::Group;
  if (value == "step") return ScanMode::Step;
  if (value == "directed") return ScanMode::Directed;
  if (value == "activate") return ScanMode::Activate;
  usage("unknown mode \"" + value + "\" (item, group, step, directed or activate)");
}

hostkit::ScanMode scannerMode(ScanMode mode) {
  if (mode == ScanMode::Group) return hostkit::ScanMode::RowColumn;
  if (mode == ScanMode::Step) return hostkit::ScanMode::Step;
  return hostkit::ScanMode::Item;
}

// A whole number; the scanner's own check says what range it takes.
std::int64_t number(const std::string& option, const std::string& value) {
  std::int64_t n = 0;
  const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
  if (ec != std::errc() || end != value.data() + value.size() || value.empty())
    usage("bad value \"" + value + "\" for " + option + " (a whole number)");
  return n;
}

// The scanner's settings given in milliseconds, by option.
hostkit::Millis hostkit::ScanSettings::*timeSetting(const std::string& option) {
  using S = hostkit::ScanSettings;
  static const std::pair<const char*, hostkit::Millis S::*> times[] = {
      {"--interval", &S::intervalMs},        {"--first-item-pause", &S::firstItemPauseMs},
      {"--ignore-repeat", &S::ignoreRepeatMs}, {"--hold", &S::holdMs},
      {"--delay-after-selection", &S::delayAfterSelectionMs},
      {"--overscan-interval", &S::overscanIntervalMs}, {"--back-out", &S::backOutMs},
  };
  for (const auto& [name, member] : times)
    if (option == name) return member;
  return nullptr;
}

hostkit::ScanPattern pattern(const std::string& value) {
  if (value == "auto") return hostkit::ScanPattern::Auto;
  if (value == "inverse") return hostkit::ScanPattern::Inverse;
  if (value == "overscan") return hostkit::ScanPattern::Overscan;
  if (value == "two-switch") return hostkit::ScanPattern::TwoSwitch;
  usage("bad value \"" + value + "\" for --pattern (auto, inverse, overscan or two-switch)");
}

hostkit::RestartAt restart(const std::string& value) {
  if (value == "start") return hostkit::RestartAt::Start;
  if (value == "selected") return hostkit::RestartAt::Selected;
  usage("bad value \"" + value + "\" for --restart (start or selected)");
}

}  // namespace

bool scans(ScanMode mode) { return mode == ScanMode::Item || mode == ScanMode::Group || mode == ScanMode::Step; }

Options parseOptions(const std::vector<std::string>& arguments, const Options& base) {
  Options o = base;
  if (o.device.selectCodes.empty()) o.device.selectCodes = keyCodes(DefaultSelectCodes);
  if (o.device.moveCodes.empty()) o.device.moveCodes = keyCodes(DefaultMoveCodes);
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
    } else if (a == "--summarize") {
      choose(SessionKind::Summarize, a);
      o.summarizePath = value();
    } else if (a == "--pattern") {
      o.scan.pattern = pattern(value());
      interactiveOption = true;
    } else if (a == "--backtrack") {
      o.scan.backtrackItems = static_cast<int>(std::clamp<std::int64_t>(number(a, value()), -1, 1'000'000));
      interactiveOption = true;
    } else if (a == "--scan-log") {
      o.scanLog = true;
      interactiveOption = true;
    } else if (a == "--mode") {
      o.mode = mode(value());
      interactiveOption = true;
    } else if (const auto time = timeSetting(a)) {
      o.scan.*time = number(a, value());
      interactiveOption = true;
    } else if (a == "--recall-hold") {
      o.recallHoldMs = number(a, value());
      interactiveOption = true;
    } else if (a == "--loops") {
      o.scan.loops = static_cast<int>(std::clamp<std::int64_t>(number(a, value()), -1, 1'000'000));
      interactiveOption = true;
    } else if (a == "--restart") {
      o.scan.restart = restart(value());
      interactiveOption = true;
    } else if (a == "--switch-device") {
      o.device.device = value();
      interactiveOption = true;
    } else if (a == "--switch-select" || a == "--switch-move") {
      const std::string& list = value();
      try {
        (a == "--switch-select" ? o.device.selectCodes : o.device.moveCodes) = keyCodes(list);
      } catch (const HostError& e) {
        usage(a + ": " + e.what());
      }
      interactiveOption = true;
    } else if (a == "--switch-grab") {
      o.device.grab = true;
      interactiveOption = true;
    } else if (a == "--speak-items") {
      o.speakItems = true;
      interactiveOption = true;
    } else if (a == "--cue-voice") {
      o.cueVoice = value();
      interactiveOption = true;
    } else if (a == "--cue-rate" || a == "--cue-volume") {
      const std::int64_t n = number(a, value());
      const bool rate = a == "--cue-rate";
      if (rate ? (n < 80 || n > 450) : (n < 0 || n > 200))
        usage("bad value for " + a + (rate ? " (80 to 450 words a minute)" : " (0 to 200)"));
      (rate ? o.cueRate : o.cueVolume) = static_cast<int>(n);
      interactiveOption = true;
    } else if (a == "--speak") {
      o.speak = true;
      interactiveOption = true;
    } else {
      usage("unknown option \"" + a + "\"");
    }
  }
  if (interactiveOption) {
    if (o.session != SessionKind::Default) usage("--mode, the scanner's options and --speak are for the interactive session only");
    o.session = SessionKind::Interactive;
  }
  o.scan.mode = scannerMode(o.mode);
  if (o.recallHoldMs < MinRecallHoldMs || o.recallHoldMs > MaxRecallHoldMs)
    usage("bad value for --recall-hold (" + std::to_string(MinRecallHoldMs) + " to " + std::to_string(MaxRecallHoldMs) +
          " ms)");
  try {
    hostkit::checkSettings(o.scan);
  } catch (const automation::Error& e) {
    usage("bad setting: " + e.description());
  }
  return o;
}

std::string helpText(bool inBuildTree, const std::string& installedDocs) {
  const std::string docs = inBuildTree ? "docs/host-script.md in the source tree" : installedDocs + "/host-script.md";
  const std::string registry =
      inBuildTree ? "halmoret-registry.json beside this program in the build tree"
                  : "$XDG_CACHE_HOME/halmoret/halmoret-host-registry.json (~/.cache/halmoret/)";
  using std::to_string;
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
         "  --mode step        two switches: Space moves to the next key, Enter selects\n"
         "  --mode activate    a keyboard without scanning (Halmoret.Activate)\n"
         "  --interval MS      milliseconds per scan step, " + to_string(hostkit::MinIntervalMs) + " to " +
         to_string(hostkit::MaxIntervalMs) + " (default " + to_string(hostkit::DefaultIntervalMs) + ")\n" +
         "  --first-item-pause MS  added to the first step of each round, 0 to 60000 (0)\n"
         "  --loops N          rounds without a press before scanning stops until the\n"
         "                     next press, 0 (never) to 1000 (default 4)\n"
         "  --restart WHERE    after a selection: start (the first item, default) or\n"
         "                     selected (the selected item again)\n"
         "  --ignore-repeat MS a press within MS of the last one, or on an item shown\n"
         "                     for less than MS, does nothing; 0 to 5000 (default 300)\n"
         "  --hold MS          a press counts once held MS; 0 to 10000 (0: at once)\n"
         "  --delay-after-selection MS  added to the step after a selection (0)\n"
         "  --pattern auto     item and group scanning: the highlight moves on the interval,\n"
         "                     a press selects (the default)\n"
         "  --pattern inverse  it moves only while the switch is held; letting go selects\n"
         "  --pattern overscan it moves fast (--overscan-interval); a press steps back over\n"
         "                     the last --backtrack items at --interval, a second selects\n"
         "  --pattern two-switch  Space starts and stops the scan, Enter selects\n"
         "  --overscan-interval MS  overscan's fast step, 100 to 60000 (400)\n"
         "  --backtrack N      overscan: the items stepped back over, 1 to 10 (2)\n"
         "  --back-out MS      in group scanning, a press held MS in a group goes back to\n"
         "                     the groups; 0 (never, the default) or above --hold to 10000\n"
         "  --scan-log         the carer's log: each step and press, one JSON line each, in\n"
         "                     $XDG_DATA_HOME/halmoret/scan-log.jsonl (~/.local/share/...)\n"
         "  --recall-hold MS   a hold this long brings a closed keyboard back, " + to_string(MinRecallHoldMs) + " to " +
         to_string(MaxRecallHoldMs) + " (default " + to_string(DefaultRecallHoldMs) + ")\n" +
         "  --switch-device PATH|NAME  the switch is this input device (/dev/input/...,\n"
         "                     or its name): keys typed on the keyboard are then not it\n"
         "  --switch-select CODES  its keys or buttons that select, comma-separated names\n"
         "                     or numbers (default " + DefaultSelectCodes + ")\n" +
         "  --switch-move CODES    in step scanning, those that move (default " + DefaultMoveCodes + ")\n" +
         "  --switch-grab      take the device's presses from every other program\n"
         "  --speak            speak each sentence received with espeak-ng -v el; when\n"
         "                     it is missing or cannot speak, says so once and goes on\n"
         "  --speak-items      auditory scanning: each highlighted key's caption, and the\n"
         "                     key chosen, spoken in a cue voice of its own\n"
         "  --cue-voice V, --cue-rate WPM, --cue-volume 0-200  that voice (el, 220, 60)\n"
         "  Space or Enter is the switch: the host's scanner decides what it selects,\n"
         "  by the moment it went down. Closing the host's window ends the session.\n"
         "\n"
         "Scripted sessions:\n"
         "  --script FILE      run the host script FILE (- for standard input) and print\n"
         "                     its transcript; see " + docs + "\n"
         "  --demo             run the built-in demonstration script, print its\n"
         "                     transcript and save a screenshot of the keyboard\n"
         "  --summarize FILE   summarise a carer's log (--scan-log): selections a minute,\n"
         "                     refused and repeated presses, the reaction time, and the\n"
         "                     interval and ignore-repeat it suggests, with their rules\n"
         "\n"
         "  -h, --help         show this text\n"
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
