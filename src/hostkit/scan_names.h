#pragma once
// The words the carer's log writes and its summary reads: one spelling each.
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include <halmoret/hostkit/scanner.h>

namespace halmoret::hostkit {

const char* roleName(SwitchRole role);
// "selected", "repeat", ...: what a press did.
const char* outcomeName(ScanEvent event);
// Whether `event`, from advance(), says what a held press did.
bool isPressOutcome(ScanEvent event);
const char* modeName(ScanMode mode);
const char* patternName(ScanPattern pattern);
std::optional<ScanMode> modeNamed(const std::string& name);
std::optional<ScanPattern> patternNamed(const std::string& name);
// The log's own spelling of `word` (an event, a switch or an outcome), or
// "" for a word it does not use.
std::string_view logWord(std::string_view word);
// The log's first line: the settings the scanner runs with.
nlohmann::json settingsLine(Millis now, const ScanSettings& settings);

}  // namespace halmoret::hostkit
