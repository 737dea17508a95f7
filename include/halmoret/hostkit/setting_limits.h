#pragma once
/// @file
/// The range and default of each whole-number setting: the one place these
/// numbers are written. The settings table (hostkit/settings.h) and the
/// scanner's checks read them; the help text, the manual page and the
/// README's table are made from the settings table.

#include <cstdint>
#include <string_view>

namespace halmoret::hostkit {

/// A whole-number setting's name in the settings table, its range (both
/// ends taken) and its default.
struct SettingLimits {
  std::string_view name;  ///< the setting's name, as in the settings table
  std::int64_t low;       ///< the smallest value taken
  std::int64_t high;      ///< the largest value taken
  std::int64_t fallback;  ///< the default
};

/// Each step stays this long, in ms.
inline constexpr SettingLimits IntervalLimits{"interval", 100, 60000, 1200};
/// Added to the first step of each round, in ms.
inline constexpr SettingLimits FirstItemPauseLimits{"first-item-pause", 0, 60000, 0};
/// Rounds without a press before scanning stops; 0: never.
inline constexpr SettingLimits LoopsLimits{"loops", 0, 1000, 4};
/// A press this soon after the last one, or on an item shown for less, is ignored, in ms.
inline constexpr SettingLimits IgnoreRepeatLimits{"ignore-repeat", 0, 5000, 300};
/// A press counts once held this long, in ms; 0: at once.
inline constexpr SettingLimits HoldLimits{"hold", 0, 10000, 0};
/// Added to the step after a selection, in ms.
inline constexpr SettingLimits DelayAfterSelectionLimits{"delay-after-selection", 0, 60000, 0};
/// Overscan: each step of the fast scan, in ms.
inline constexpr SettingLimits OverscanIntervalLimits{"overscan-interval", 100, 60000, 400};
/// Overscan: the items stepped back over after the first press.
inline constexpr SettingLimits BacktrackLimits{"backtrack", 1, 10, 2};
/// In a chosen group, a press held this long goes back to the groups, in ms;
/// 0: never (else above the hold, a check of its own).
inline constexpr SettingLimits BackOutLimits{"back-out", 0, 10000, 0};
/// A hold this long brings a closed keyboard back, in ms.
inline constexpr SettingLimits RecallHoldLimits{"recall-hold", 500, 60000, 3000};
/// The cue voice's rate, in words a minute.
inline constexpr SettingLimits CueRateLimits{"cue-rate", 80, 450, 220};
/// The cue voice's volume.
inline constexpr SettingLimits CueVolumeLimits{"cue-volume", 0, 200, 60};

}  // namespace halmoret::hostkit
