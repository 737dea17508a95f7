#pragma once
// The interactive host's settings file, $XDG_CONFIG_HOME/halmoret/host.json
// (~/.config/... without it): a JSON object of the scanner's settings by the
// names of the command line, without the dashes:
//   {"mode": "group", "interval": 1500, "ignore-repeat": 300, "hold": 0}
// Options on the command line override it. A file that cannot be read or is
// not JSON, and each setting that is unknown, of the wrong kind or out of
// range, gives one line naming the file and the setting; the defaults stand
// in for what was bad.

#include <filesystem>
#include <string>
#include <vector>

#include "refhost/options.h"

namespace halmoret::refhost {

// Where the file is, from the environment.
std::filesystem::path settingsPath();

// Applies the settings in `path` to `options`; returns the lines for what was
// bad ("halmoret-host: FILE: ..."). A missing file is no problem.
std::vector<std::string> loadSettings(const std::filesystem::path& path, Options& options);

// The interactive session's options: the file's settings, its problems
// written to standard error, then `arguments` over them.
Options interactiveOptions(const std::vector<std::string>& arguments);

// Writes the interval (changed during use) into `path`, keeping the file's
// other settings; the folder is made when missing. Written whole to a
// temporary file that then replaces it, so a crash leaves the old file.
// Returns "" or the line saying why it could not be saved.
std::string saveInterval(const std::filesystem::path& path, hostkit::Millis intervalMs);

}  // namespace halmoret::refhost
