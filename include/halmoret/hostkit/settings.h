#pragma once
/// @file
/// A switch-access host's settings, as one table: each row gives a
/// setting's name, command-line option, settings-file key, type, range,
/// default, unit and help text. The command line, the settings file, the
/// help text and the manual page are all read from it.
///
///   hostkit::Settings settings;  // the table's defaults
///   for (const std::string& line : hostkit::loadSettings(hostkit::settingsPath(), settings)) warn(line);
///   hostkit::setSetting(settings, "interval", "1500");  // throws SettingError for a bad value
///   hostkit::Scanner scanner(settings.scan);
///   ...
///   hostkit::setSetting(settings, "interval", "900");
///   if (std::string why = hostkit::saveSettings(hostkit::settingsPath(), settings, {"interval"}); !why.empty()) warn(why);
///
/// The settings file is a JSON object by the file keys,
/// `{"mode": "group", "interval": 1500}`. It is read only when it is a
/// regular file of this user (or a link to one), at most 1 MiB, one JSON
/// object with no key twice; it is saved by replacing it whole, so a crash
/// leaves the old file, and only when it could be read: a file the host
/// cannot read is never overwritten, and nothing is written through a link
/// to anything but a regular file of this user.
///
/// Threads: any; the functions share no state.

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <halmoret/hostkit/hostkit_export.h>
#include <halmoret/hostkit/scanner.h>

namespace halmoret::hostkit {

/// What a keyboard does with the switches: the scanner's three modes, or
/// none of them.
enum class SessionMode {
  Item,      ///< the scanner's Item mode
  Group,     ///< the scanner's RowColumn mode
  Step,      ///< the scanner's Step mode
  Directed,  ///< no scanning: the user moves the highlight
  Activate,  ///< a keyboard without scanning
};

/// The scanner's mode for `mode`, Item for the two without scanning.
HALMORET_HOSTKIT_EXPORT ScanMode scanModeOf(SessionMode mode);

/// Every setting's value. Made with the table's defaults.
struct HALMORET_HOSTKIT_EXPORT Settings {
  Settings();

  SessionMode mode;       ///< "mode"
  ScanSettings scan;      ///< "interval" ... "back-out"; its mode follows `mode`
  bool scanLog;           ///< "scan-log": the carer's log kept
  Millis recallHoldMs;    ///< "recall-hold"
  bool speak;             ///< "speak"
  bool speakItems;        ///< "speak-items"
  std::string cueVoice;   ///< "cue-voice"
  int cueRate;            ///< "cue-rate"
  int cueVolume;          ///< "cue-volume"
  std::string switchDevice;  ///< "switch-device"; "": no device
  std::string switchSelect;  ///< "switch-select": key or button codes, comma-separated
  std::string switchMove;    ///< "switch-move"
  bool switchGrab;           ///< "switch-grab"
};

/// What a setting's value is.
enum class SettingType {
  Whole,  ///< a whole number in a range (a JSON integer)
  Flag,   ///< on or off: an option without a value (a JSON true or false)
  Word,   ///< one of a few words (a JSON string)
  Text,   ///< any text but "" (a JSON string)
};

/// One of a Word setting's words.
struct SettingChoice {
  std::string_view word;  ///< as written on the command line and in the file
  std::string_view help;  ///< what it does, one sentence
};

/// One row of the table.
struct SettingInfo {
  std::string_view name;       ///< "interval": the name errors give
  std::string_view option;     ///< "--interval"
  std::string_view fileKey;    ///< "interval"; "" when the settings file does not hold it
  std::string_view valueName;  ///< "MS" in the help text; "" for a Flag
  SettingType type;            ///< what its value is
  std::int64_t low;            ///< a Whole's smallest value, else 0
  std::int64_t high;           ///< a Whole's largest value, else 0
  std::string_view fallback;   ///< the default as written: "1200", "item", "off", "" (none)
  std::string_view unit;       ///< "ms", "words a minute", or ""
  std::span<const SettingChoice> choices;  ///< a Word's words
  std::string_view help;       ///< what it does, a sentence or two
};

/// Every row, in the order of the help text.
HALMORET_HOSTKIT_EXPORT std::span<const SettingInfo> settingsTable();
/// The row named `name`, or for an option ("--interval"); nullptr for none.
HALMORET_HOSTKIT_EXPORT const SettingInfo* findSetting(std::string_view name);

/// A value refused; what() says why, naming the setting and showing the
/// value as written ("interval 50 is out of range (100 to 60000)").
class HALMORET_HOSTKIT_EXPORT SettingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// Sets `name` (a name or an option) to `value` written as on the command
/// line ("1500", "group"; a Flag takes "on" or "off"). Throws SettingError
/// for an unknown name or a value it does not take, changing nothing.
HALMORET_HOSTKIT_EXPORT void setSetting(Settings& settings, std::string_view name, std::string_view value);
/// The value of `name` as setSetting() takes it. Throws SettingError for an unknown name.
HALMORET_HOSTKIT_EXPORT std::string settingText(const Settings& settings, std::string_view name);

/// $XDG_CONFIG_HOME/halmoret/`fileName`, or ~/.config/halmoret/`fileName`
/// when XDG_CONFIG_HOME is unset, empty or relative.
HALMORET_HOSTKIT_EXPORT std::filesystem::path settingsPath(std::string_view fileName = "host.json");

/// Applies the settings file at `path` to `settings`; returns one line for
/// each problem, "FILE: ...". A missing file is no problem. A file that
/// cannot be used (not a regular file of this user, unreadable, too large,
/// not a JSON object, a key twice) leaves `settings` as they were; a setting
/// that is unknown or has a value it does not take is left at its value.
HALMORET_HOSTKIT_EXPORT std::vector<std::string> loadSettings(const std::filesystem::path& path, Settings& settings);

/// Writes the settings named in `names` into the file at `path`, keeping
/// every other key of the file as it was; the folder is made when missing.
/// Returns "" or the line saying why nothing was written, "FILE: ..." (a
/// file loadSettings() could not use is kept as it is, and says why).
HALMORET_HOSTKIT_EXPORT std::string saveSettings(const std::filesystem::path& path, const Settings& settings,
                                                 std::span<const std::string_view> names);
/// saveSettings() with the names as a list: {"interval"}.
inline std::string saveSettings(const std::filesystem::path& path, const Settings& settings,
                                std::initializer_list<std::string_view> names) {
  return saveSettings(path, settings, std::span<const std::string_view>(names.begin(), names.size()));
}

}  // namespace halmoret::hostkit
