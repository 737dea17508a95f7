// Settings' values by name: the checks of the command line, the settings
// file and the C face, from the table's rows.
#include <charconv>

#include <halmoret/automation/error.h>
#include "hostkit/settings_table_p.h"

namespace halmoret::hostkit {

namespace {

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string words(const SettingInfo& info) {
  std::string list;
  // Puts a comma between words and "or" before the last: "auto, inverse, overscan or two-switch",
  // or with two choices "start or selected".
  for (std::size_t i = 0; i < info.choices.size(); ++i)
    list += (i == 0 ? "" : i + 1 == info.choices.size() ? " or " : ", ") + std::string(info.choices[i].word);
  return list;
}

// For callers that need a row: a name without one throws here, so the reference is always to a row
// of the static table.
const SettingRow& rowNamed(std::string_view name) {
  const SettingRow* row = findRow(name);
  if (!row) throw SettingError("unknown setting " + quoted(name));
  return *row;
}

}  // namespace

ScanMode scanModeOf(SessionMode mode) {
  if (mode == SessionMode::Group) return ScanMode::RowColumn;
  if (mode == SessionMode::Step) return ScanMode::Step;
  // Directed and activate sessions end here too, though neither scans.
  return ScanMode::Item;
}

Settings::Settings() {
  // The defaults go in without checkedValue(), which would refuse the empty one of switch-device.
  // The "mode" row sets the scanner's mode as well.
  for (const SettingRow& row : settingRows()) row.access.set(*this, row.info.fallback);
}

std::string outOfRange(const SettingInfo& info, std::string_view written) {
  return std::string(info.name) + " " + std::string(written) + " is out of range (" + std::to_string(info.low) +
         " to " + std::to_string(info.high) + ")";
}

std::string checkedValue(const SettingInfo& info, std::string_view value) {
  const std::string name(info.name);
  switch (info.type) {
    case SettingType::Whole: {
      std::int64_t n = 0;
      const char* end = value.data() + value.size();
      const auto [stop, ec] = std::from_chars(value.data(), end, n);
      // The number must take up the whole text: "12ms" stops at the "m" and is refused, as are
      // "+5" and " 5", which from_chars does not accept.
      const bool digits = !value.empty() && stop == end;
      // from_chars reads past all the digits even when they overflow, so 99999999999999999999 is
      // reported as out of range and not as no number.
      if (ec == std::errc::result_out_of_range && stop == end) throw SettingError(outOfRange(info, value));
      if (ec != std::errc() || !digits) throw SettingError(name + " " + quoted(value) + " is not a whole number");
      if (n < info.low || n > info.high) throw SettingError(outOfRange(info, value));
      // Written anew from the number, so "0500" comes back as "500".
      return std::to_string(n);
    }
    case SettingType::Flag:
      if (value == "on" || value == "off") return std::string(value);
      throw SettingError(name + " " + quoted(value) + " is not on or off");
    case SettingType::Word:
      for (const SettingChoice& choice : info.choices)
        if (choice.word == value) return std::string(value);
      throw SettingError(name + " " + quoted(value) + " is not " + words(info));
    case SettingType::Text:
      if (value.empty()) throw SettingError(name + " needs a value, not \"\"");
      return std::string(value);
  }
  throw SettingError(name + ": a setting of no known type");
}

void setSetting(Settings& settings, std::string_view name, std::string_view value) {
  const SettingRow& row = rowNamed(name);
  // The check comes first: when it throws, the settings are unchanged.
  row.access.set(settings, checkedValue(row.info, value));
}

std::string settingText(const Settings& settings, std::string_view name) { return rowNamed(name).access.get(settings); }

void requireSettingRange(const SettingLimits& limits, std::int64_t value) {
  // Both limits are themselves allowed. The message is made from the table's row, so `limits` must
  // carry the name of a row there.
  if (value < limits.low || value > limits.high)
    throw automation::Error(automation::errc::InvalidCall, outOfRange(findRow(limits.name)->info, std::to_string(value)));
}

}  // namespace halmoret::hostkit
