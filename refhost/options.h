#pragma once
// The command line of halmoret-host.

#include <optional>
#include <string>
#include <vector>

#include <halmoret/hostkit/scanner.h>
#include "refhost/device_switch.h"
#include "refhost/host_error.h"

namespace halmoret::refhost {

enum class SessionKind { Default, Interactive, Demo, Script, Summarize };
enum class ScanMode { Item, Group, Step, Directed, Activate };

// How long the switch is held, while the keyboard is closed, to bring it
// back: the default and the range of --recall-hold.
inline constexpr hostkit::Millis DefaultRecallHoldMs = 3000;
inline constexpr hostkit::Millis MinRecallHoldMs = 500;
inline constexpr hostkit::Millis MaxRecallHoldMs = 60000;

// Whether the host's scanner drives `mode` (directed and activate have none).
bool scans(ScanMode mode);

struct Options {
  SessionKind session = SessionKind::Default;  // Default: interactive with a display, else the demo
  std::string scriptPath;                      // "-" for standard input
  std::string summarizePath;                   // --summarize: the carer's log to summarise
  ScanMode mode = ScanMode::Item;
  hostkit::ScanSettings scan;  // its mode follows `mode`
  hostkit::Millis recallHoldMs = DefaultRecallHoldMs;
  bool speak = false;
  bool speakItems = false;  // auditory scanning: each highlighted item's caption, in the cue voice
  std::string cueVoice = "el";
  int cueRate = 220;
  int cueVolume = 60;
  bool help = false;
  DeviceSwitchConfig device;  // device "" : the switch is Space or Enter on the keyboard
  std::string settingsFile;  // where a speed changed during use is saved; "" not at all
  bool scanLog = false;      // the carer's log of steps and presses, in the user's data directory
};

// Throws UsageError for an unknown option, a missing or bad value, or
// options that do not go together.
class UsageError : public HostError {
 public:
  using HostError::HostError;
};
// The options start as `base` (the settings file's, say).
Options parseOptions(const std::vector<std::string>& arguments, const Options& base = {});

// The --help text, saying where the files are for a program run in the build
// tree or for one installed with its documentation in `installedDocs`.
std::string helpText(bool inBuildTree, const std::string& installedDocs);

}  // namespace halmoret::refhost
