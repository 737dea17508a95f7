#pragma once
// The interactive host's settings file, the host kit's
// (hostkit::settingsPath(): $XDG_CONFIG_HOME/halmoret/host.json), whose
// lines the host prefixes with its name.

#include <filesystem>
#include <string>
#include <vector>

#include "refhost/options.h"

namespace halmoret::refhost {

// Applies the settings in `path` to `options`; returns the lines for what was
// bad ("halmoret-host: FILE: ..."). A missing file is no problem.
std::vector<std::string> loadSettings(const std::filesystem::path& path, Options& options);

// The interactive session's options: the file's settings, its problems
// written to standard error, then `arguments` over them.
Options interactiveOptions(const std::vector<std::string>& arguments);

// Writes the interval (changed during use) into `path`, keeping the file's
// other settings. Returns "" or the line saying why it is not saved.
std::string saveInterval(const std::filesystem::path& path, hostkit::Millis intervalMs);

}  // namespace halmoret::refhost
