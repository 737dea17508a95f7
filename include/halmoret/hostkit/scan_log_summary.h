#pragma once
/// @file
/// What a carer's log (scan_log.h) says about the person using the scanner,
/// and the settings it suggests.
///
/// The reaction time cannot be read straight off the log: a person too slow
/// for the interval presses on the item after the one wanted, and the log
/// does not know which was wanted. So it is measured by what the log does
/// show: the time from the first step of each try (the first step shown
/// after the last press was handled) to the press. The model switch user
/// (model_user.h) is run with the log's settings at median reaction times
/// from 200 to 2500 ms (100 ms apart, then 25 ms apart about the best) and
/// spreads 0.2, 0.3 and 0.4, and the one whose times match the log's best
/// (the deciles of their logarithms) is taken as the person's. The interval suggested is the one at which that model
/// makes the most net selections a minute (bestInterval()). The
/// ignore-repeat suggested is the longest time under 400 ms from a release
/// to the next press of the same switch, plus 50 ms (no one means to press
/// again that soon), or the setting in use when there is none.
///
/// Reaction times are measured in the auto and two-switch patterns of item
/// and row-column scanning; for the others the summary gives the rates only.

#include <istream>
#include <optional>
#include <string>

#include <halmoret/hostkit/hostkit_export.h>
#include <halmoret/hostkit/scanner.h>

namespace halmoret::hostkit {

/// What a log says, and what it suggests.
struct ScanLogSummary {
  int lines = 0;            ///< lines read
  int skipped = 0;          ///< lines that are not a whole record (a log cut off mid-line, say)
  ScanSettings settings;    ///< the last settings line's
  Millis durationMs = 0;    ///< from the first line to the last
  int presses = 0;          ///< every press written
  int selections = 0;       ///< presses that selected an item
  int repeats = 0;          ///< ignored as a repeat
  int refused = 0;          ///< too soon, too short, nothing shown or backed out
  double perMinute = 0;     ///< selections a minute
  double errorRate = 0;     ///< refused presses per hundred presses
  double repeatRate = 0;    ///< repeats per hundred presses
  int reactions = 0;        ///< the tries measured
  std::optional<Millis> reactionMedianMs;  ///< the person's, as the model that matched has it
  double reactionSpread = 0;                        ///< the spread of its logarithm, as that model has it
  std::optional<Millis> suggestedIntervalMs;         ///< the interval that model does best with
  Millis suggestedIgnoreRepeatMs = 0;                ///< by the rule above
};

/// Reads a log; lines that are not whole records are counted and left out.
/// Throws automation::Error 5 when no line is a record.
HALMORET_HOSTKIT_EXPORT ScanLogSummary summarizeScanLog(std::istream& log);

/// The summary as text for the carer, each suggestion with its rule.
HALMORET_HOSTKIT_EXPORT std::string describe(const ScanLogSummary& summary);

}  // namespace halmoret::hostkit
