// Settings files come from the user's disk, where any tool or hand may have
// left anything. Each input is the settings file: loading it never throws
// or crashes; a file that is one JSON object of at most 1 MiB with no key
// twice is read, and saving a setting into it keeps every key it had; any
// other file is refused, and saving leaves it byte for byte as it was.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <halmoret/hostkit/settings.h>
#include "fuzz_check.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using halmoret::fuzzing::violated;
namespace hostkit = halmoret::hostkit;

fs::path file;

std::string contents() {
  std::ostringstream text;
  text << std::ifstream(file, std::ios::binary).rdbuf();
  return text.str();
}

// The oracle, by nlohmann's DOM reader rather than the kit's own: the
// object, when the file is one the kit must read.
bool readable(const std::string& text, json& root) {
  if (text.size() > (1u << 20)) return false;
  bool twice = false;
  std::vector<std::set<std::string>> open;
  json::parser_callback_t note = [&](int, json::parse_event_t event, json& parsed) {
    if (event == json::parse_event_t::object_start) open.emplace_back();
    if (event == json::parse_event_t::object_end) open.pop_back();
    if (event == json::parse_event_t::key && !open.back().insert(parsed.get<std::string>()).second) twice = true;
    return true;
  };
  root = json::parse(text, note, false);
  return !root.is_discarded() && root.is_object() && !twice;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "halmoret-settings-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) violated("no folder of its own");
  file = fs::path(pattern) / "host.json";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  std::ofstream(file, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
  json before;
  const bool mustRead = readable(text, before);

  hostkit::Settings settings;
  const std::vector<std::string> problems = hostkit::loadSettings(file, settings);
  for (const std::string& line : problems)
    if (line.rfind(file.string() + ": ", 0) != 0) violated("a line that does not name the file: " + line);
  const bool refused = problems.size() == 1 && problems[0].ends_with(": the defaults are used");
  if (refused == mustRead) violated(std::string(mustRead ? "a readable file refused: " : "an unreadable file used") +
                                    (problems.empty() ? "" : ": " + problems[0]));

  hostkit::setSetting(settings, "interval", "960");
  const std::string why = hostkit::saveSettings(file, settings, {"interval", "hold"});
  if (!mustRead) {
    if (why.empty()) violated("an unreadable file was overwritten");
    if (contents() != text) violated("an unreadable file changed: " + why);
    return 0;
  }
  if (!why.empty()) violated("saving into a readable file failed: " + why);
  const json after = json::parse(contents(), nullptr, false);
  if (!after.is_object()) violated("what it saved is no JSON object");
  for (const auto& [key, value] : before.items())
    if (!after.contains(key)) violated("the key \"" + key + "\" was lost");
  if (after.value("interval", json()) != json(960)) violated("the interval was not saved");
  hostkit::Settings back;
  hostkit::loadSettings(file, back);
  if (back.scan.intervalMs != 960 || back.scan.holdMs != settings.scan.holdMs)
    violated("what it saved loads as other settings");
  return 0;
}
