// The settings table: each row is a setting's description and how its
// value is read from and written into Settings. Adding a setting is one row
// here, beside its member in Settings (and a whole number's limits in
// setting_limits.h); the command line, the file, the C and Python faces and
// every text made from the table then have it.
#include <halmoret/hostkit/settings.h>

#include <charconv>
#include <vector>

#include "hostkit/settings_table_p.h"

namespace halmoret::hostkit {

namespace {

// How a row's value is taken from Settings and put back, as the canonical
// text settingText() gives; `set` is given only text that checkedValue() passed.
template <auto Member>
constexpr SettingAccess whole() {
  // The member is a template argument and not a capture, so each lambda converts to the plain
  // function pointer that SettingAccess holds.
  return {[](const Settings& s) { return std::to_string(s.*Member); },
          [](Settings& s, std::string_view text) {
            std::int64_t n = 0;
            // The result of from_chars is not looked at: the text is a checked number or a default
            // made by std::to_string. Text that is no number would leave n at 0 and store that.
            std::from_chars(text.data(), text.data() + text.size(), n);
            s.*Member = static_cast<std::remove_reference_t<decltype(s.*Member)>>(n);
          }};
}
template <auto Member>
constexpr SettingAccess scanWhole() {
  // The same as whole(), for the members of the ScanSettings inside Settings.
  return {[](const Settings& s) { return std::to_string(s.scan.*Member); },
          [](Settings& s, std::string_view text) {
            std::int64_t n = 0;
            std::from_chars(text.data(), text.data() + text.size(), n);
            s.scan.*Member = static_cast<std::remove_reference_t<decltype(s.scan.*Member)>>(n);
          }};
}
template <auto Member>
constexpr SettingAccess flag() {
  // Any text but "on" stores false; checkedValue() lets only "on" and "off" through.
  return {[](const Settings& s) { return std::string(s.*Member ? "on" : "off"); },
          [](Settings& s, std::string_view text) { s.*Member = text == "on"; }};
}
template <auto Member>
constexpr SettingAccess text() {
  // The text is stored as it comes, the empty one too: that is how the Settings constructor gives
  // switch-device its empty default, though checkedValue() refuses an empty text.
  return {[](const Settings& s) { return s.*Member; }, [](Settings& s, std::string_view t) { s.*Member = t; }};
}

// The order must be that of SessionMode's enumerators: ModeAccess uses the mode's number as the
// index here and casts the index back to a mode. A mode added or moved in one must be added or
// moved in the other, or words and modes no longer match.
constexpr SettingChoice Modes[] = {
    {"item", "scan keys 1 to 4, one a step"},
    {"group",
     "row-column scanning: the group is highlighted, a press steps into it, its keys are highlighted one by one and "
     "a press selects one; a round with no press goes back to the group"},
    {"step", "two switches: Space moves to the next key, Enter selects"},
    {"directed",
     "no scanning; move the highlight with I (up), M (down), J (left) and K (right); only key One (Space or Enter: "
     "the sentence) and the Next key (Space) act"},
    {"activate", "a keyboard without scanning (Halmoret.Activate)"},
};
// Reading takes RestartAt's number as the index, so the order counts here too. Writing compares
// with "start" and takes every other word as Selected, so a third word needs its own case in
// RestartAccess.
constexpr SettingChoice Restarts[] = {
    {"start", "the first item (the group)"},
    {"selected", "the selected item again"},
};

// In the order of ScanPattern's enumerators, since PatternAccess goes from number to word and back
// by index.
constexpr SettingChoice Patterns[] = {
    {"auto", "the highlight moves on the interval; a press selects"},
    {"inverse", "the highlight moves only while the switch is held; letting go selects"},
    {"overscan",
     "the highlight moves fast (overscan-interval); a press steps back over the last backtrack items at the "
     "interval, and a second press selects"},
    {"two-switch", "Space starts and stops the scan, Enter selects"},
};

constexpr SettingAccess ModeAccess{
    [](const Settings& s) { return std::string(Modes[static_cast<int>(s.mode)].word); },
    [](Settings& s, std::string_view t) {
      // A word that is not in the list would leave the mode as it was; checkedValue() has refused
      // such a word before this runs.
      for (std::size_t i = 0; i < std::size(Modes); ++i)
        if (Modes[i].word == t) s.mode = static_cast<SessionMode>(i);
      // The scanner's mode follows from the session's and has no row of its own, so it is set
      // along with it. "group" gives RowColumn and "step" gives Step, while "directed" and
      // "activate" give Item. Code that assigns the session's mode directly has to do this step
      // itself.
      s.scan.mode = scanModeOf(s.mode);
    }};
constexpr SettingAccess RestartAccess{
    [](const Settings& s) { return std::string(Restarts[static_cast<int>(s.scan.restart)].word); },
    [](Settings& s, std::string_view t) { s.scan.restart = t == "start" ? RestartAt::Start : RestartAt::Selected; }};
constexpr SettingAccess PatternAccess{
    [](const Settings& s) { return std::string(Patterns[static_cast<int>(s.scan.pattern)].word); },
    [](Settings& s, std::string_view t) {
      // The index of the matching word is the pattern's number: "overscan" is found at 2 and
      // becomes the ScanPattern with the value 2.
      for (std::size_t i = 0; i < std::size(Patterns); ++i)
        if (Patterns[i].word == t) s.scan.pattern = static_cast<ScanPattern>(i);
    }};

// A whole number's row: its name, range and default from `limits` (the
// default's text is filled in by rows()).
constexpr SettingRow wholeRow(const SettingLimits& limits, std::string_view fileKey, std::string_view valueName,
                              std::string_view unit, std::string_view help, SettingAccess access) {
  // The option stays empty here as well, until Table's constructor fills it. The row keeps the
  // address of `limits`, not a copy, so the limits must live as long as the table; a temporary
  // must not be passed.
  return {{limits.name, {}, fileKey, valueName, SettingType::Whole, limits.low, limits.high, {}, unit, {}, help},
          access,
          &limits};
}
constexpr SettingRow row(std::string_view name, SettingType type, std::string_view fileKey, std::string_view valueName,
                         std::string_view fallback, std::string_view help, SettingAccess access,
                         std::span<const SettingChoice> choices = {}) {
  // The zeros for the range mean nothing for these types. The null limits tell Table's constructor
  // to keep the default given here, and the row holds views of its texts, so they must outlive it,
  // as string literals do.
  return {{name, {}, fileKey, valueName, type, 0, 0, fallback, "", choices, help}, access, nullptr};
}

using S = Settings;
using Scan = ScanSettings;
using T = SettingType;

// The order of the rows is the order of the help, the manual and the Markdown table. An empty file
// key keeps a setting out of the settings file: loading does not find it by key, and saving it by
// name is refused.
std::vector<SettingRow> table() {
  return {
      row("mode", T::Word, "mode", "MODE", "item", "how the highlight moves", ModeAccess, Modes),
      wholeRow(IntervalLimits, "interval", "MS", "ms", "each scan step stays this long", scanWhole<&Scan::intervalMs>()),
      wholeRow(FirstItemPauseLimits, "first-item-pause", "MS", "ms", "added to the first step of each round",
               scanWhole<&Scan::firstItemPauseMs>()),
      wholeRow(LoopsLimits, "loops", "N", "",
               "rounds without a press before scanning stops until the next press, which selects nothing; 0: never",
               scanWhole<&Scan::loops>()),
      row("restart", T::Word, "restart", "WHERE", "start", "where scanning goes on after a selection", RestartAccess,
          Restarts),
      wholeRow(IgnoreRepeatLimits, "ignore-repeat", "MS", "ms",
               "a press within this time of the last accepted press or of the last release does nothing, and an "
               "item on screen for less than this cannot be selected (a press within 20 ms of a step selects the "
               "item before it: nobody reacts to a new highlight that fast, though the screen may already show the "
               "new one)",
               scanWhole<&Scan::ignoreRepeatMs>()),
      wholeRow(HoldLimits, "hold", "MS", "ms", "a press counts once held this long; 0: at once",
               scanWhole<&Scan::holdMs>()),
      wholeRow(DelayAfterSelectionLimits, "delay-after-selection", "MS", "ms", "added to the step after a selection",
               scanWhole<&Scan::delayAfterSelectionMs>()),
      row("pattern", T::Word, "pattern", "WHICH", "auto",
          "how the switch drives item and group scanning (step scanning takes only auto)", PatternAccess, Patterns),
      wholeRow(OverscanIntervalLimits, "overscan-interval", "MS", "ms",
               "overscan's fast step; the slow one is the interval", scanWhole<&Scan::overscanIntervalMs>()),
      wholeRow(BacktrackLimits, "backtrack", "N", "", "overscan: the items stepped back over after the first press",
               scanWhole<&Scan::backtrackItems>()),
      wholeRow(BackOutLimits, "back-out", "MS", "ms",
               "in group scanning, a press held this long in a chosen group goes back to the groups instead of "
               "selecting (a press there then counts at its release); 0: never, else longer than hold; not with the "
               "inverse pattern; in item scanning it does nothing",
               scanWhole<&Scan::backOutMs>()),
      row("scan-log", T::Flag, "scan-log", "", "off",
          "the carer's log: each step and press, one JSON line each, in $XDG_DATA_HOME/halmoret/scan-log.jsonl "
          "(~/.local/share/halmoret/); halmoret-host --summarize reads it",
          flag<&S::scanLog>()),
      wholeRow(RecallHoldLimits, "recall-hold", "MS", "ms",
               "holding the switch this long while the keyboard is closed brings it back", whole<&S::recallHoldMs>()),
      row("switch-device", T::Text, "", "PATH|NAME", "",
          "the switch is this input device (/dev/input/..., or its name): keys typed on the keyboard are then not "
          "it; without one, Space or Enter on the keyboard is the switch",
          text<&S::switchDevice>()),
      row("switch-select", T::Text, "", "CODES", "KEY_SPACE,KEY_ENTER,BTN_LEFT,BTN_TRIGGER,BTN_0",
          "the device's keys or buttons that select, comma-separated names or numbers", text<&S::switchSelect>()),
      row("switch-move", T::Text, "", "CODES", "KEY_TAB,BTN_RIGHT,BTN_THUMB,BTN_1",
          "in step scanning the device's keys or buttons that move, with the two-switch pattern those that start "
          "and stop the scan",
          text<&S::switchMove>()),
      row("switch-grab", T::Flag, "", "", "off", "take the device's presses from every other program",
          flag<&S::switchGrab>()),
      row("speak", T::Flag, "speak", "", "off",
          "speak each sentence received through the desktop's speech service (speech-dispatcher) where one runs, "
          "else with espeak-ng -v el; when neither can speak, says so once and goes on",
          flag<&S::speak>()),
      row("speak-items", T::Flag, "speak-items", "", "off",
          "auditory scanning: each highlighted key's caption, and the key chosen, spoken in the cue voice; a new cue "
          "replaces one not yet spoken, and cues go before sentences still waiting",
          flag<&S::speakItems>()),
      row("cue-voice", T::Text, "", "V", "el", "the cue voice", text<&S::cueVoice>()),
      wholeRow(CueRateLimits, "", "WPM", "words a minute", "the cue voice's rate", whole<&S::cueRate>()),
      wholeRow(CueVolumeLimits, "", "N", "", "the cue voice's volume", whole<&S::cueVolume>()),
  };
}

// The table with each option and each whole number's default as text.
struct Table {
  // `rows` is declared first and so is built first; the other two take their size from it. They
  // must not grow afterwards: a short string keeps its characters inside itself, so moving it to
  // new storage would leave the views in the rows dangling.
  Table() : rows(table()), options(rows.size()), fallbacks(rows.size()) {
    for (std::size_t i = 0; i < rows.size(); ++i) {
      // The name "interval" gets the option "--interval"; the row holds a view of this string.
      options[i] = "--" + std::string(rows[i].info.name);
      rows[i].info.option = options[i];
      // Only whole-number rows have limits. Their default is a number there, and the help, the
      // Markdown and the Settings constructor need it as text.
      if (rows[i].limits) {
        fallbacks[i] = std::to_string(rows[i].limits->fallback);
        rows[i].info.fallback = fallbacks[i];
      }
      // Comes last because it copies the description: copied earlier, it would lack the option and
      // the default.
      infos.push_back(rows[i].info);
    }
  }
  // A copied Table would still have views into the strings of the first one, so the table is used
  // through a reference to a single object.
  std::vector<SettingRow> rows;
  std::vector<std::string> options, fallbacks;  // sized once: the rows' views point into them
  std::vector<SettingInfo> infos;
};

const Table& theTable() {
  // Built at the first call, so a Settings made while other static objects are being set up
  // already finds its defaults. Nothing run by Table's constructor may create a Settings: that
  // constructor asks for this table again, and re-entering a static's initialisation is undefined.
  static const Table t;
  return t;
}

}  // namespace

// The span and the pointers taken from it stay valid while the static table lives, as the table
// does not change once built.
std::span<const SettingRow> settingRows() { return theTable().rows; }

// The same descriptions in the same order as settingRows(), without the access functions, for
// callers that only show them.
std::span<const SettingInfo> settingsTable() { return theTable().infos; }

const SettingRow* findRow(std::string_view name) {
  // Takes off one "--", so "interval" and "--interval" find the same row. The rest must match
  // exactly, case included.
  if (name.starts_with("--")) name.remove_prefix(2);
  for (const SettingRow& row : settingRows())
    if (row.info.name == name) return &row;
  return nullptr;
}

const SettingInfo* findSetting(std::string_view name) {
  const SettingRow* row = findRow(name);
  // Points into the row itself, not into the list that settingsTable() returns: the contents are
  // equal, but the address cannot be used to work out a position in that list.
  return row ? &row->info : nullptr;
}

}  // namespace halmoret::hostkit
