#pragma once
/// @file
/// The carer's log: every step a scanner shows and every press with its
/// time and outcome, one JSON object a line, for the person who sets the
/// scanner up to read or to summarise (scan_log_summary.h). A host opts in by
/// opening one and passing the scanner's calls through it:
///
///   hostkit::ScanLog log(hostkit::ScanLog::defaultDirectory());
///   act(log.start(scanner, now()));
///   act(log.switchDown(scanner, hostkit::SwitchRole::Select, t, now()));
///
/// The lines:
///   {"t":0,"event":"settings","mode":"item","pattern":"auto","interval":1200,...}
///   {"t":1200,"event":"shown","id":2,"type":0}           (id 0 type 0: the highlight cleared)
///   {"t":1500,"event":"press","switch":"select","outcome":"selected","id":2,"type":0,"handled":1500}
///   {"t":1560,"event":"release","switch":"select"}
/// `t` is the moment on the host's clock (a press's: when it went down);
/// the outcomes are selected, group-chosen, repeat, too-soon, too-short,
/// nothing-shown, backed-out, backtrack, paused, resumed, moved and none.
///
/// The file is created with mode 0600 in a directory of the user's own
/// (made 0700 when missing), never through a symbolic link; at the size
/// limit it becomes scan-log.jsonl.1 (the one before is dropped) and a new
/// one is started. A write that fails stops the log, never the scanning.

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>

#include <halmoret/hostkit/hostkit_export.h>
#include <halmoret/hostkit/scanner.h>

namespace halmoret::hostkit {

/// The size at which the log is rotated, by default: 1 MiB.
inline constexpr std::uint64_t DefaultScanLogBytes = 1 << 20;
/// The log's file name in its directory.
inline constexpr const char* ScanLogFileName = "scan-log.jsonl";

/// A carer's log open for writing; the scanner's calls go through it.
class HALMORET_HOSTKIT_EXPORT ScanLog {
 public:
  /// Appends to `directory`/scan-log.jsonl, rotating it at `maxBytes` (at
  /// least 4096). Throws automation::Error 75 (Path/File access) when the
  /// directory is a symbolic link, not a directory, not the user's own, or
  /// the file cannot be opened; 5 for a relative path.
  explicit ScanLog(const std::string& directory, std::uint64_t maxBytes = DefaultScanLogBytes);
  /// The same lines to `lines`, never rotated (a model run's, say); path() is "".
  explicit ScanLog(std::ostream& lines);
  /// Takes over `other`'s file; `other` is then closed.
  ScanLog(ScanLog&& other) noexcept;
  /// Closes this log's file and takes over `other`'s.
  ScanLog& operator=(ScanLog&& other) noexcept;
  /// Closes the file.
  ~ScanLog();

  /// The user's data directory for it: $XDG_DATA_HOME/halmoret when that is
  /// absolute, else $HOME/.local/share/halmoret. Throws automation::Error 53
  /// when neither is set.
  static std::string defaultDirectory();

  /// Scanner::start(), written down after the scanner's settings.
  ScanOutput start(Scanner& scanner, Millis now);
  /// Scanner::advance(), written down: the step shown, the press it decided.
  ScanOutput advance(Scanner& scanner, Millis now);
  /// Scanner::switchDown(), written down: the press, when it is decided.
  ScanOutput switchDown(Scanner& scanner, SwitchRole role, Millis at, Millis now);
  /// Scanner::switchUp(), written down: the release, and the press's outcome.
  ScanOutput switchUp(Scanner& scanner, SwitchRole role, Millis at, Millis now);

  /// The file written to.
  const std::string& path() const;
  /// Why the log stopped, or "" while it writes.
  const std::string& failure() const;

 private:
  struct Impl;
  friend struct ScanLogAccess;  // the summary's model runs, without the JSON
  HALMORET_HOSTKIT_NO_EXPORT ScanLog();
  std::unique_ptr<Impl> impl_;
};

}  // namespace halmoret::hostkit
