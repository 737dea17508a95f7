// The carer's log: the scanner's calls passed on, and what they did
// written one JSON line each to a file only the user can read.
#include <halmoret/hostkit/scan_log.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <vector>

#include <nlohmann/json.hpp>

#include <halmoret/automation/error.h>
#include "hostkit/scan_names.h"
#include "hostkit/scan_record.h"

namespace halmoret::hostkit {

namespace {

using automation::Error;
using nlohmann::json;

[[noreturn]] void refuse(const std::string& what) { throw Error(automation::errc::PathFileAccess, "scan log: " + what); }

std::string systemError() { return std::strerror(errno); }

// The directory, opened without following a symbolic link, made 0700 when
// missing; refused when it is not the user's own or others may write in it.
int openDirectory(const std::string& directory) {
  if (directory.empty() || directory.front() != '/')
    throw Error(automation::errc::InvalidCall, "scan log: the directory \"" + directory + "\" is not an absolute path");
  // Each folder missing on the way is made the user's alone.
  for (std::size_t slash = directory.find('/', 1); slash != std::string::npos; slash = directory.find('/', slash + 1))
    ::mkdir(directory.substr(0, slash).c_str(), 0700);
  // The results of the calls above are not looked at: a folder already there fails with EEXIST,
  // and one that could not be made makes this last call fail too.
  if (::mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) refuse("cannot make " + directory + ": " + systemError());
  struct stat link {};
  // lstat() reports a link itself, which gives it a message of its own; O_NOFOLLOW below still
  // refuses one put there in between.
  if (::lstat(directory.c_str(), &link) != 0) refuse("cannot read " + directory + ": " + systemError());
  if (S_ISLNK(link.st_mode)) refuse(directory + " is a symbolic link");
  const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) refuse("cannot open " + directory + ": " + systemError());
  struct stat st {};
  // Asked of the open descriptor, so the directory checked is the one the log file is then opened
  // in. Mode 0755 passes, 0775 does not.
  if (::fstat(fd, &st) != 0 || st.st_uid != ::geteuid() || (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    ::close(fd);
    refuse(directory + " is not the user's own");
  }
  return fd;
}

}  // namespace

// Where the lines go and which presses are still undecided. It owns the two descriptors and only
// borrows the stream and the vector; `records` goes before `lines`, and `lines` before the file.
struct HALMORET_HOSTKIT_NO_EXPORT ScanLog::Impl {
  int directory = -1;
  int file = -1;
  // Taken from the file when it is opened and counted on by write(), so no line needs another
  // fstat().
  std::uint64_t size = 0;
  std::uint64_t maxBytes = DefaultScanLogBytes;
  std::string path;
  std::ostream* lines = nullptr;              // instead of the file
  std::vector<ScanRecord>* records = nullptr;  // instead of any line
  std::string failure;
  // Index 0 is the select switch, 1 the move switch.
  std::optional<Millis> pending[2];  // a press's down, until its outcome is written
  bool stepping = false;             // step scanning: no step comes by itself

  ~Impl() {
    if (file >= 0) ::close(file);
    if (directory >= 0) ::close(directory);
  }

  void openFile() {
    // Opened through the directory's descriptor, not the path, so a rotation reaches the same
    // directory even if the path has come to name another.
    file = ::openat(directory, ScanLogFileName, O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) refuse("cannot open " + path + ": " + systemError());
    struct stat st {};
    if (::fstat(file, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) refuse(path + " is not the user's own file");
    // The mode given to openat() counts only for a file it makes; one already there may be open to
    // others.
    if ((st.st_mode & 0777) != 0600) ::fchmod(file, 0600);
    size = static_cast<std::uint64_t>(st.st_size);
  }

  void rotate() {
    ::close(file);
    // If the rename below fails, the destructor must not close the same descriptor number again.
    file = -1;
    const std::string old = std::string(ScanLogFileName) + ".1";
    // The rename replaces an earlier ".1", so one older log is kept at most.
    if (::renameat(directory, ScanLogFileName, directory, old.c_str()) != 0) refuse("cannot rotate " + path + ": " + systemError());
    openFile();
  }

  void write(const ScanRecord& record) {
    if (records) records->push_back(record);
    else write(toJson(record));
  }

  void write(const json& line) {
    // A recording log gets its records through the overload above; only the settings line of
    // start() comes here, and is dropped.
    if (!failure.empty() || records) return;
    const std::string text = line.dump() + "\n";
    if (lines) {
      *lines << text;
      return;
    }
    // A failure is kept as text, not thrown, so the scanner's calls go on without the log. After
    // the first one nothing more is written.
    try {
      // With a limit of 4096 and 4000 bytes written, a line of 96 bytes still fits and one of 97
      // rotates. An empty file is not rotated, however long the line.
      if (size > 0 && size + text.size() > maxBytes) rotate();
      if (::write(file, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
        refuse("cannot write " + path + ": " + systemError());
      size += text.size();
    } catch (const Error& e) {
      failure = e.description();
    }
  }

  void step(Millis now, const ScanOutput& out) {
    if (out.show) write(ScanRecord{.t = now, .event = "shown", .role = {}, .outcome = {}, .handled = {}, .id = out.show->ID, .type = out.show->nType});
  }

  // An outcome of a press of `role`: written with the press's own moment.
  void outcome(SwitchRole role, Millis now, const ScanOutput& out) {
    auto& down = pending[role == SwitchRole::Select ? 0 : 1];
    // The outcome is already written, or no press was seen: each press gets one record.
    if (!down) return;
    // A press at 1000 decided at 1250 has t 1000 and handled 1250; the summary measures reactions
    // to the first and starts the next try from the second.
    ScanRecord record{.t = *down, .event = "press", .role = roleName(role), .outcome = outcomeName(out.event), .handled = now};
    if (out.select) record.id = out.select->ID, record.type = out.select->nType;
    write(record);
    down.reset();
  }

  // The press an advance() decided, if any: the select switch's first, as
  // the scanner does; a step shown in step scanning is the move switch's.
  void decided(Millis now, const ScanOutput& out) {
    // Both switches may be waiting, and one event settles only one of them.
    if (isPressOutcome(out.event)) outcome(pending[0] ? SwitchRole::Select : SwitchRole::Move, now, out);
    else if (out.event == ScanEvent::Shown && stepping) outcome(SwitchRole::Move, now, out);
  }
};

ScanLog::ScanLog(const std::string& directory, std::uint64_t maxBytes) : impl_(std::make_unique<Impl>()) {
  impl_->maxBytes = std::max<std::uint64_t>(maxBytes, 4096);
  // Set before anything is opened, as openFile() names it in its errors.
  impl_->path = directory + "/" + ScanLogFileName;
  impl_->directory = openDirectory(directory);
  impl_->openFile();
}
// The stream is not owned and must outlive the log.
ScanLog::ScanLog(std::ostream& lines) : impl_(std::make_unique<Impl>()) { impl_->lines = &lines; }
ScanLog::ScanLog() : impl_(std::make_unique<Impl>()) {}
// Defaulted here, where Impl is a complete type. A log moved from has no Impl left and may only be
// assigned to or destroyed.
ScanLog::ScanLog(ScanLog&&) noexcept = default;
ScanLog& ScanLog::operator=(ScanLog&&) noexcept = default;
ScanLog::~ScanLog() = default;

std::string ScanLog::defaultDirectory() {
  // A relative value is passed over like a missing one, since openDirectory() takes only absolute
  // paths.
  if (const char* data = std::getenv("XDG_DATA_HOME"); data && data[0] == '/') return std::string(data) + "/halmoret";
  if (const char* home = std::getenv("HOME"); home && home[0] == '/') return std::string(home) + "/.local/share/halmoret";
  throw Error(automation::errc::FileNotFound, "scan log: neither XDG_DATA_HOME nor HOME is set");
}

ScanOutput ScanLog::start(Scanner& scanner, Millis now) {
  // Written before the scanner starts, so the settings stand ahead of the first step they govern.
  impl_->write(settingsLine(now, scanner.settings()));
  impl_->stepping = scanner.settings().mode == ScanMode::Step;
  const ScanOutput out = scanner.start(now);
  // A press left undecided by an earlier run must not take an outcome of this one.
  impl_->pending[0].reset();
  impl_->pending[1].reset();
  impl_->step(now, out);
  return out;
}

ScanOutput ScanLog::advance(Scanner& scanner, Millis now) {
  const ScanOutput out = scanner.advance(now);
  // The press goes before the step it led to: the summary ends a try at the press and would
  // otherwise lose that step as the start of the next.
  impl_->decided(now, out);
  impl_->step(now, out);
  return out;
}

ScanOutput ScanLog::switchDown(Scanner& scanner, SwitchRole role, Millis at, Millis now) {
  const bool wasDown = impl_->pending[role == SwitchRole::Select ? 0 : 1].has_value();
  const ScanOutput out = scanner.switchDown(role, at, now);
  // A second down without an outcome between keeps the first moment. A moment ahead of the clock
  // is cut back: at 1050 with now 1000 gives 1000.
  if (!wasDown) impl_->pending[role == SwitchRole::Select ? 0 : 1] = std::min(at, now);
  // With None the press stays pending, until advance() decides it or switchUp() closes it.
  if (out.event != ScanEvent::None) impl_->outcome(role, now, out);
  impl_->step(now, out);
  return out;
}

ScanOutput ScanLog::switchUp(Scanner& scanner, SwitchRole role, Millis at, Millis now) {
  const ScanOutput out = scanner.switchUp(role, at, now);
  impl_->outcome(role, now, out);  // "none" when the press did nothing
  // Written after the press, because the summary takes a hold as the release less the last press
  // before it: 1000 and 1180 make 180 ms.
  impl_->write(ScanRecord{.t = std::min(at, now), .event = "release", .role = roleName(role), .outcome = {}, .handled = {}});
  impl_->step(now, out);
  return out;
}

// Empty for a log that writes to a stream or hands over records.
const std::string& ScanLog::path() const { return impl_->path; }

ScanLog ScanLogAccess::recording(std::vector<ScanRecord>& records) {
  ScanLog log;
  // The pointer sits in the Impl, so it survives the move to the caller; the vector must outlive
  // the log.
  log.impl_->records = &records;
  return log;
}

json toJson(const ScanRecord& r) {
  json line{{"t", r.t}, {"event", std::string(r.event)}};
  if (!r.role.empty()) line["switch"] = std::string(r.role);
  if (!r.outcome.empty()) line["outcome"] = std::string(r.outcome);
  if (r.handled) line["handled"] = *r.handled;
  // A step keeps its id even when it is 0, which with type 0 the summary reads as a cleared
  // display. Elsewhere 0 is left out and read back as 0.
  if (r.event == "shown" || r.id != 0) line["id"] = r.id, line["type"] = r.type;
  return line;
}

std::optional<ScanRecord> fromJson(const json& line) {
  if (!line.is_object() || !line.contains("t") || !line["t"].is_number_integer() || !line.contains("event") ||
      !line["event"].is_string() || logWord(line["event"].get_ref<const std::string&>()).empty())
    return std::nullopt;
  auto text = [&](const char* key) {
    // A missing key, a value that is no string and an unknown word all give "". logWord() returns
    // its own static text, so the record may outlive the JSON.
    return line.contains(key) && line[key].is_string() ? logWord(line[key].get_ref<const std::string&>()) : std::string_view();
  };
  auto number = [&](const char* key) { return line.contains(key) && line[key].is_number_integer() ? line[key].get<int>() : 0; };
  ScanRecord r{.t = line["t"].get<Millis>(), .event = text("event"), .role = text("switch"), .outcome = text("outcome"), .handled = {}};
  if (line.contains("handled") && line["handled"].is_number_integer()) r.handled = line["handled"].get<Millis>();
  r.id = number("id");
  r.type = number("type");
  return r;
}
// Empty until a write to the file fails, then the first failure's description.
const std::string& ScanLog::failure() const { return impl_->failure; }

}  // namespace halmoret::hostkit
