/*
 * Turns the scanner's enumerators into the log's words and back, and builds the log's settings
 * line. Modes and patterns go through tables indexed by the enumerator's value, outcomes through a
 * switch that logWord() searches in reverse. The words handed out are static text, so a record can
 * hold views of them without owning a copy.
 */
#include "hostkit/scan_names.h"

#include <nlohmann/json.hpp>

namespace halmoret::hostkit {

namespace {

// The order must be that of the enumerators: modeName() indexes by value, and named() casts the
// index back.
constexpr const char* Modes[] = {"item", "row-column", "step"};
constexpr const char* Patterns[] = {"auto", "inverse", "overscan", "two-switch"};
constexpr const char* OtherWords[] = {"shown", "press", "release", "settings", "select", "move"};

template <class E, std::size_t N>
std::optional<E> named(const char* const (&names)[N], const std::string& name) {
  for (std::size_t i = 0; i < N; ++i)
    if (name == names[i]) return static_cast<E>(i);
  // The caller chooses what an unknown name means; the summary keeps the setting it had.
  return std::nullopt;
}

}  // namespace

const char* roleName(SwitchRole role) { return role == SwitchRole::Select ? "select" : "move"; }

const char* outcomeName(ScanEvent event) {
  switch (event) {
    case ScanEvent::Selected: return "selected";
    case ScanEvent::GroupChosen: return "group-chosen";
    case ScanEvent::Resumed: return "resumed";
    case ScanEvent::Repeat: return "repeat";
    case ScanEvent::TooSoon: return "too-soon";
    case ScanEvent::NothingShown: return "nothing-shown";
    case ScanEvent::TooShort: return "too-short";
    case ScanEvent::BackedOut: return "backed-out";
    case ScanEvent::Backtrack: return "backtrack";
    case ScanEvent::Paused: return "paused";
    // As a press's outcome a step is "moved"; "shown" is the word for the step's own record.
    case ScanEvent::Shown: return "moved";
    case ScanEvent::None:
    case ScanEvent::Stopped: break;
  }
  return "none";
}

bool isPressOutcome(ScanEvent event) {
  // A step from advance() may have come by itself, so Shown does not count here; the log deals
  // with step scanning separately.
  return event != ScanEvent::None && event != ScanEvent::Shown && event != ScanEvent::Stopped;
}

std::string_view logWord(std::string_view word) {
  for (const char* w : OtherWords)
    if (word == w) return w;
  // An outcome's word is read back only if its enumerator lies from None to Paused.
  for (int e = static_cast<int>(ScanEvent::None); e <= static_cast<int>(ScanEvent::Paused); ++e)
    if (word == outcomeName(static_cast<ScanEvent>(e))) return outcomeName(static_cast<ScanEvent>(e));
  return {};
}

const char* modeName(ScanMode mode) { return Modes[static_cast<int>(mode)]; }
const char* patternName(ScanPattern pattern) { return Patterns[static_cast<int>(pattern)]; }
std::optional<ScanMode> modeNamed(const std::string& name) { return named<ScanMode>(Modes, name); }
std::optional<ScanPattern> patternNamed(const std::string& name) { return named<ScanPattern>(Patterns, name); }

// The summary looks these keys up by the same spelling; one it does not find leaves that setting
// unchanged.
nlohmann::json settingsLine(Millis now, const ScanSettings& s) {
  return {{"t", now},
          {"event", "settings"},
          {"mode", modeName(s.mode)},
          {"pattern", patternName(s.pattern)},
          {"interval", s.intervalMs},
          {"first_item_pause", s.firstItemPauseMs},
          {"loops", s.loops},
          {"restart", s.restart == RestartAt::Start ? "start" : "selected"},
          {"ignore_repeat", s.ignoreRepeatMs},
          {"hold", s.holdMs},
          {"delay_after_selection", s.delayAfterSelectionMs},
          {"overscan_interval", s.overscanIntervalMs},
          {"backtrack", s.backtrackItems},
          {"back_out", s.backOutMs}};
}

}  // namespace halmoret::hostkit
