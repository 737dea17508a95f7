#pragma once
// The command line of halmoret-host.

#include <optional>
#include <string>
#include <vector>

#include "refhost/host_error.h"

namespace halmoret::refhost {

enum class SessionKind { Default, Interactive, Demo, Script };
enum class ScanMode { Item, Group, Directed, Activate };

struct Options {
  SessionKind session = SessionKind::Default;  // Default: interactive with a display, else the demo
  std::string scriptPath;                      // "-" for standard input
  ScanMode mode = ScanMode::Item;
  int intervalMs = 1200;
  bool speak = false;
  bool help = false;
};

// Throws UsageError for an unknown option, a missing or bad value, or
// options that do not go together.
class UsageError : public HostError {
 public:
  using HostError::HostError;
};
Options parseOptions(const std::vector<std::string>& arguments);

// The --help text, saying where the files are for a program run in the build
// tree or for one installed with its documentation in `installedDocs`.
std::string helpText(bool inBuildTree, const std::string& installedDocs);

}  // namespace halmoret::refhost
