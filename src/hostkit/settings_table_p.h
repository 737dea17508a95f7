#pragma once
// Inside the settings table: how each row's value is read and written, and
// the checks every way in (command line, file, C) shares.

#include <span>
#include <string>
#include <string_view>

#include <halmoret/hostkit/settings.h>
#include <halmoret/hostkit/setting_limits.h>

namespace halmoret::hostkit {

// A row's value as canonical text (settingText()), and set from text that
// checkedValue() passed.
struct SettingAccess {
  std::string (*get)(const Settings&);
  void (*set)(Settings&, std::string_view);
};

struct SettingRow {
  SettingInfo info;
  SettingAccess access;
  const SettingLimits* limits;  // a Whole's; nullptr for the other types
};

std::span<const SettingRow> settingRows();
// By name or option; nullptr for none.
const SettingRow* findRow(std::string_view name);

// "interval 50 is out of range (100 to 60000)", the value as written.
std::string outOfRange(const SettingInfo& info, std::string_view written);
// `value` as the row takes it ("on"/"off" for a Flag, a Whole's number
// without a sign or leading zeros), or throws SettingError saying why.
std::string checkedValue(const SettingInfo& info, std::string_view value);

// Throws automation::Error 5 with outOfRange() when `value` is outside the
// range of the whole-number setting `limits` names.
void requireSettingRange(const SettingLimits& limits, std::int64_t value);

}  // namespace halmoret::hostkit
