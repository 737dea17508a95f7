#include "refhost/settings_file.h"

#include <iostream>

namespace halmoret::refhost {

namespace {

constexpr const char* Program = "halmoret-host: ";

}  // namespace

std::vector<std::string> loadSettings(const std::filesystem::path& path, Options& options) {
  std::vector<std::string> lines = hostkit::loadSettings(path, options);
  for (std::string& line : lines) line.insert(0, Program);
  return lines;
}

Options interactiveOptions(const std::vector<std::string>& arguments) {
  Options fromFile;
  const std::filesystem::path path = hostkit::settingsPath();
  for (const std::string& line : loadSettings(path, fromFile)) std::cerr << line << "\n";
  fromFile.settingsFile = path.string();
  return parseOptions(arguments, fromFile);
}

std::string saveInterval(const std::filesystem::path& path, hostkit::Millis intervalMs) {
  hostkit::Settings settings;
  settings.scan.intervalMs = intervalMs;
  const std::string why = hostkit::saveSettings(path, settings, {"interval"});
  return why.empty() ? why : Program + why + ": the speed is not saved";
}

}  // namespace halmoret::refhost
