#pragma once
// One line of the carer's log, as the log writes it and its summary reads
// it: the JSON line is made from this and read back into it, and a model
// run for the summary hands these over without the JSON.
#include <optional>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include <halmoret/hostkit/scan_log.h>

namespace halmoret::hostkit {

struct ScanRecord {
  Millis t = 0;         // the moment: a press's when it went down
  // The words are the log's own (scan_names.h), never a copy: a word the
  // log does not use is read as "".
  std::string_view event;    // "shown", "press", "release", "settings"
  std::string_view role;     // press, release: "select" or "move"
  std::string_view outcome;  // press
  std::optional<Millis> handled;  // press: when the scanner decided it
  int id = 0, type = 0;           // shown; press: the item selected, if any
};

nlohmann::json toJson(const ScanRecord& record);
// Empty for a line that is not a whole record.
std::optional<ScanRecord> fromJson(const nlohmann::json& line);

// A log that hands each record to `records` instead of writing it.
struct ScanLogAccess {
  static ScanLog recording(std::vector<ScanRecord>& records);
};

}  // namespace halmoret::hostkit
