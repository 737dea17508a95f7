#pragma once
// The command line of halmoret-host: the host kit's settings table, and the
// host's own options that choose the session.

#include <span>
#include <string>
#include <vector>

#include <halmoret/hostkit/settings.h>
#include <halmoret/hostkit/device_switch.h>
#include "refhost/host_error.h"

namespace halmoret::refhost {

enum class SessionKind { Default, Interactive, Demo, Script, Summarize };
using ScanMode = hostkit::SessionMode;

// How long the switch is held, while the keyboard is closed, to bring it
// back, by default.
inline constexpr hostkit::Millis DefaultRecallHoldMs = hostkit::RecallHoldLimits.fallback;

// Whether the host's scanner drives `mode` (directed and activate have none).
bool scans(ScanMode mode);

// The settings (the settings table's), and what the host makes of them.
struct Options : hostkit::Settings {
  SessionKind session = SessionKind::Default;  // Default: interactive with a display, else the demo
  std::string scriptPath;                      // "-" for standard input
  std::string summarizePath;                   // --summarize: the carer's log to summarise
  bool help = false;
  hostkit::DeviceSwitchConfig device;  // from the switch- settings; device "": the switch is Space or Enter on the keyboard
  std::string settingsFile;   // where a speed changed during use is saved; "" not at all
};

// Throws UsageError for an unknown option, a missing or bad value, or
// options that do not go together.
class UsageError : public HostError {
 public:
  using HostError::HostError;
};
// The options start as `base` (the settings file's, say).
Options parseOptions(const std::vector<std::string>& arguments, const Options& base = {});

// The host's own options, beside the settings table's, as rows of the same kind.
std::span<const hostkit::SettingInfo> sessionOptionRows();

// The --help text, saying where the files are for a program run in the build
// tree or for one installed with its documentation in `installedDocs`.
std::string helpText(bool inBuildTree, const std::string& installedDocs);

}  // namespace halmoret::refhost
