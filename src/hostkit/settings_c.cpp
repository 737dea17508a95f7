// The settings' C face: the table's rows as C strings, and the settings
// behind an opaque handle.
#include <halmoret/hostkit/settings_c.h>

#include <cstddef>
#include <vector>

#include "automation/halmoret_c_p.h"
#include <halmoret/automation/error.h>
#include "hostkit/scanner_c_p.h"
#include "hostkit/settings_c_p.h"
#include "hostkit/settings_table_p.h"

namespace halmoret::hostkit {

namespace {

using automation::Error;
namespace c = automation::c;

// The rows' texts with an end each, for C.
struct CRow {
  std::string name, option, fileKey, valueName, fallback, unit, choices, help;
};

// Built on the first call and never changed afterwards, so the pointers halmoret_setting_describe
// hands out stay good for the life of the process. The rows keep the order of settingsTable(),
// which lets one index serve both.
const std::vector<CRow>& cRows() {
  static const std::vector<CRow> rows = [] {
    std::vector<CRow> made;
    for (const SettingInfo& r : settingsTable()) {
      std::string choices;
      // The comma goes before each word but the first: "a" and "b" give "a", then "a,b". A setting
      // without choices gets an empty string, not NULL.
      for (const SettingChoice& choice : r.choices) choices += (choices.empty() ? "" : ",") + std::string(choice.word);
      made.push_back({std::string(r.name), std::string(r.option), std::string(r.fileKey), std::string(r.valueName),
                      std::string(r.fallback), std::string(r.unit), choices, std::string(r.help)});
    }
    return made;
  }();
  return rows;
}

// Every member a caller of the first version fills.
constexpr std::size_t InfoFirstVersionSize = offsetof(halmoret_setting_info, help) + sizeof(const char*);

// Sets a lower limit only: a caller whose struct is larger than the one known here passes.
void requireSize(std::uint32_t size, std::size_t least, const char* function, const char* what) {
  if (size < least)
    throw Error(automation::errc::InvalidCall,
                std::string(function) + ": " + what + ".size " + std::to_string(size) + " is too small");
}

// The text of a refused value as the error's, number 5.
template <class F>
void refusingSettings(F&& body) {
  // Only SettingError is translated; any other exception goes on to the caller's run unchanged.
  try {
    body();
  } catch (const SettingError& e) {
    throw Error(automation::errc::InvalidCall, e.what());
  }
}

halmoret_variant stringVariant(const std::string& text) {
  const halmoret_variant v = halmoret_variant_string(text.c_str());
  // A result of any other type means the string could not be made, and is reported as lack of
  // memory instead of being handed out as a value.
  if (v.type != HALMORET_STRING) throw Error(automation::errc::OutOfMemory);
  return v;
}

// Only NULL means the usual settings file; an empty string is taken as a path like any other.
std::filesystem::path pathOr(const char* path) { return path ? std::filesystem::path(path) : settingsPath(); }

}  // namespace

}  // namespace halmoret::hostkit

extern "C" {

using namespace halmoret;
using namespace halmoret::hostkit;

int32_t halmoret_setting_count(void) { return static_cast<int32_t>(settingsTable().size()); }

int32_t halmoret_setting_describe(int32_t index, halmoret_setting_info* info) {
  return c::run([&] {
    c::requireArgument(info, "halmoret_setting_describe", "info");
    // Comes before the first write, since the assignment below fills the struct up to help and a
    // shorter one would be overrun.
    requireSize(info->size, InfoFirstVersionSize, "halmoret_setting_describe", "info");
    // With 3 settings, 0 to 2 pass while -1 and 3 are refused. The test has to come before the
    // casts below, where -1 would become a huge index.
    if (index < 0 || index >= halmoret_setting_count())
      throw Error(automation::errc::InvalidCall,
                  "halmoret_setting_describe: index " + std::to_string(index) + " is out of range (0 to " +
                      std::to_string(halmoret_setting_count() - 1) + ")");
    // Type and limits come from the table itself, the texts from the C copy of the same row.
    const SettingInfo& row = settingsTable()[static_cast<std::size_t>(index)];
    const CRow& text = cRows()[static_cast<std::size_t>(index)];
    // The first version is all there is: every member is written, its size kept.
    *info = {.size = info->size,
             .type = static_cast<int32_t>(row.type),
             .name = text.name.c_str(),
             .option = text.option.c_str(),
             .file_key = text.fileKey.c_str(),
             .value_name = text.valueName.c_str(),
             .low = row.low,
             .high = row.high,
             .fallback = text.fallback.c_str(),
             .unit = text.unit.c_str(),
             .choices = text.choices.c_str(),
             .help = text.help.c_str()};
  });
}

int32_t halmoret_settings_open(halmoret_settings** settings) {
  // Cleared first, so that a failed open leaves NULL in the caller's handle.
  if (settings) *settings = nullptr;
  return c::run([&] {
    c::requireArgument(settings, "halmoret_settings_open", "settings");
    *settings = new halmoret_settings{};
  });
}

// NULL is allowed, as delete ignores it. The texts given out by halmoret_settings_problem end with
// the handle.
void halmoret_settings_close(halmoret_settings* settings) { delete settings; }

int32_t halmoret_settings_set(halmoret_settings* settings, const char* name, const char* value) {
  return c::run([&] {
    c::requireArgument(settings, "halmoret_settings_set", "settings");
    c::requireArgument(name, "halmoret_settings_set", "name");
    c::requireArgument(value, "halmoret_settings_set", "value");
    // An unknown name or a bad value that raises SettingError reaches the caller with that error's
    // own text.
    refusingSettings([&] { setSetting(settings->settings, name, value); });
  });
}

int32_t halmoret_settings_get(const halmoret_settings* settings, const char* name, halmoret_variant* value) {
  // Overwrites without releasing: a string still held from an earlier call must be released by the
  // caller beforehand. On failure the value stays empty.
  if (value) *value = halmoret_variant{};
  return c::run([&] {
    c::requireArgument(settings, "halmoret_settings_get", "settings");
    c::requireArgument(name, "halmoret_settings_get", "name");
    c::requireArgument(value, "halmoret_settings_get", "value");
    refusingSettings([&] { *value = stringVariant(settingText(settings->settings, name)); });
  });
}

int32_t halmoret_settings_scan(const halmoret_settings* settings, halmoret_scan_settings* scan) {
  return c::run([&] {
    c::requireArgument(settings, "halmoret_settings_scan", "settings");
    c::requireArgument(scan, "halmoret_settings_scan", "scan");
    // Unlike the variants above, scan is not cleared beforehand, because it arrives carrying the
    // caller's size.
    writeScanSettings(settings->settings.scan, scan, "halmoret_settings_scan", "scan->size");
  });
}

int32_t halmoret_settings_path(halmoret_variant* path) {
  // As in halmoret_settings_get, whatever the variant held is overwritten, not released.
  if (path) *path = halmoret_variant{};
  return c::run([&] {
    c::requireArgument(path, "halmoret_settings_path", "path");
    *path = stringVariant(settingsPath().string());
  });
}

int32_t halmoret_settings_load(halmoret_settings* settings, const char* path, int32_t* problems) {
  if (problems) *problems = 0;
  return c::run([&] {
    c::requireArgument(settings, "halmoret_settings_load", "settings");
    // The values are loaded into the settings the handle already has. The list of problems is
    // replaced, which ends the pointers halmoret_settings_problem gave out before.
    settings->problems = loadSettings(pathOr(path), settings->settings);
    // Problems found in the file do not fail the call; they are only counted. A count of 2 means
    // that indexes 0 and 1 have a text.
    if (problems) *problems = static_cast<int32_t>(settings->problems.size());
  });
}

const char* halmoret_settings_problem(const halmoret_settings* settings, int32_t index) {
  // The sign is tested before the cast, so a negative index gives NULL too. A caller can therefore
  // read from 0 upwards until NULL comes.
  if (!settings || index < 0 || static_cast<std::size_t>(index) >= settings->problems.size()) return nullptr;
  return settings->problems[static_cast<std::size_t>(index)].c_str();
}

int32_t halmoret_settings_save(const halmoret_settings* settings, const char* path, const char* name) {
  return c::run([&] {
    c::requireArgument(settings, "halmoret_settings_save", "settings");
    c::requireArgument(name, "halmoret_settings_save", "name");
    const SettingInfo* row = findSetting(name);
    // Some settings have no key in the file; they can be set and read but not saved, and are
    // refused like an unknown name.
    if (!row || row->fileKey.empty())
      throw Error(automation::errc::InvalidCall,
                  "halmoret_settings_save: \"" + std::string(name) + "\" is no setting of the settings file");
    // Names this one setting as the one to save, spelled as in the table.
    const std::string_view names[] = {row->name};
    // An empty answer means success; any other text is the reason and becomes the error's
    // description.
    if (std::string why = saveSettings(pathOr(path), settings->settings, names); !why.empty())
      throw Error(automation::errc::PathFileAccess, why);
  });
}

}  // extern "C"
