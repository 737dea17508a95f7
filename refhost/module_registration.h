#pragma once
// Makes the keyboard module creatable by ProgID: registers it into the
// registry named by HALMORET_REGISTRY or, when that is not set, into
// halmoret-host's own (setting HALMORET_REGISTRY for this process, so the
// runtime's loader reads the same file). The user's own registry is never
// touched, and the registry is written only when the module's entries are
// missing or different, not at every start.

#include <filesystem>

#include <halmoret/automation/result.h>

namespace halmoret::refhost {

// Where halmoret-host finds the keyboard module and keeps its files, found
// from where the program lies. Run in the build tree: the module built
// beside it, and a registry and screenshot in the program's folder.
// Installed: the module installed with it, and the files under
// $XDG_CACHE_HOME/halmoret (~/.cache/halmoret).
struct HostFiles {
  std::filesystem::path module;
  std::filesystem::path registry;
  std::filesystem::path screenshot;
};
HostFiles locateHostFiles();
// Whether this program runs in the build tree, beside the module built with it.
bool runsInBuildTree();
// The folder of the documentation installed with this program.
std::filesystem::path installedDocumentation();

// `module` and `ownRegistry` are absolute paths.
automation::Status registerModule(const std::filesystem::path& module, const std::filesystem::path& ownRegistry);

}  // namespace halmoret::refhost
