/*
 * Writes new contents to a staging file and renames it over the target. Where the file system can,
 * the staging file has no name until it is complete; otherwise it is created under a random name
 * from the start. Both ways then meet for the close, the caller's last say and the rename. The
 * clean-up of dead writers' files recognises staging files by name alone, so the making and the
 * matching of names must change together.
 */
#include "automation/atomic_replace_p.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <functional>
#include <string>

#include "automation/registry_errors_p.h"

namespace halmoret::automation {

namespace fs = std::filesystem;

namespace {

// One 64-bit draw at four bits a digit fills exactly 16 digits.
constexpr std::size_t RandomDigits = 16;
constexpr std::string_view StagingEnd = ".new";
constexpr int NameTries = 16;

std::string stagingStart(const fs::path& target) {
  std::string name = target.filename().string();
  // Inserted, not `"." + name`: GCC 12 warns falsely (-Wrestrict) on that.
  name.insert(0, 1, '.');
  return name + ".";
}

// ".<target>.<16 random hex digits>.new" beside the target.
fs::path stagingName(const fs::path& target) {
  std::uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, 0) != sizeof bits) writeFailed(target, "no random name for its staging file");
  static constexpr char Hex[] = "0123456789abcdef";
  std::string digits(RandomDigits, '0');
  for (char& d : digits) {
    d = Hex[bits & 15];
    bits >>= 4;
  }
  return target.parent_path() / (stagingStart(target) + digits + std::string(StagingEnd));
}

bool isStagingName(const std::string& name, const std::string& start) {
  // The one fixed name of older writers.
  if (name == start + std::string(StagingEnd.substr(1))) return true;
  // For a target "a" the start is ".a.", so a match has 3 + 16 + 4 = 23 characters, and its first
  // character that is no hex digit is the dot of ".new" at index 19.
  if (name.size() != start.size() + RandomDigits + StagingEnd.size() || !name.starts_with(start) ||
      !name.ends_with(StagingEnd))
    return false;
  return name.find_first_not_of("0123456789abcdef", start.size()) == start.size() + RandomDigits;
}

void writeAll(int fd, std::string_view text, const fs::path& target) {
  // write() may take only part of the text, so the loop goes on from what was written; an
  // interrupted call is repeated.
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) writeFailed(target, errno);
    done += static_cast<std::size_t>(n);
  }
}

// A new file at a fresh name, made without following a link: 0 or an errno value.
int openNamed(const fs::path& target, fs::path& staging, int& fd) {
  for (int tries = 0; tries < NameTries; ++tries) {
    staging = stagingName(target);
    // O_EXCL makes a taken name fail with EEXIST, which leads to another random name; other errors
    // end the tries at once.
    fd = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd >= 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

// Gives the finished unnamed file at `fd` a fresh name: 0 or an errno value.
int nameUnnamed(const fs::path& target, fs::path& staging, int fd) {
  const std::string self = "/proc/self/fd/" + std::to_string(fd);
  for (int tries = 0; tries < NameTries; ++tries) {
    staging = stagingName(target);
    // Following the /proc link reaches the open file itself. linkat() never replaces an existing
    // name, so a clash shows as EEXIST here too.
    if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, staging.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
    if (errno != EEXIST) return errno;
  }
  return EEXIST;
}

}  // namespace

bool replaceFile(const fs::path& target, std::string_view text, const std::function<bool()>& stillOurs) {
  fs::path staging;
  int fd = ::open(target.parent_path().c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
  const bool unnamed = fd >= 0;
  // These errors mean that unnamed files are not supported here; others, such as a missing
  // directory, are reported below.
  if (!unnamed && (errno == EOPNOTSUPP || errno == EISDIR || errno == EINVAL)) {
    if (const int error = openNamed(target, staging, fd)) writeFailed(target, error);
  }
  if (fd < 0) writeFailed(target, errno);
  auto fail = [&](int error) {
    if (fd >= 0) ::close(fd);
    if (!staging.empty()) ::unlink(staging.c_str());
    writeFailed(target, error);
  };
  // writeAll() throws by itself, so `fail` does not run and the clean-up is done here.
  try {
    writeAll(fd, text, target);
  } catch (...) {
    ::close(fd);
    if (!staging.empty()) ::unlink(staging.c_str());
    throw;
  }
  // fchmod() is not subject to the umask, so readers get 0644 whatever the process's setting.
  // Syncing before the rename keeps a crash from leaving the new name on contents that never
  // reached the disk.
  if (::fchmod(fd, 0644) != 0 || ::fsync(fd) != 0) fail(errno);
  if (unnamed)
    if (const int error = nameUnnamed(target, staging, fd)) fail(error);
  const int closed = ::close(fd);
  // Cleared even when close() failed, so that `fail` does not close the descriptor twice.
  fd = -1;
  if (closed != 0) fail(errno);
  if (stillOurs && !stillOurs()) {
    ::unlink(staging.c_str());
    return false;
  }
  if (::rename(staging.c_str(), target.c_str()) != 0) {
    // Removed by another writer as a dead one's: that one took itself for
    // the lock's holder, so the caller, who asks, starts over.
    if (errno == ENOENT && stillOurs) return false;
    fail(errno);
  }
  return true;
}

void removeDeadWritersFiles(const fs::path& target) {
  const std::string start = stagingStart(target);
  std::error_code error;
  // A directory that cannot be read ends the loop quietly; this clean-up reports no errors.
  for (fs::directory_iterator it(target.parent_path(), error), end; !error && it != end; it.increment(error))
    if (isStagingName(it->path().filename().string(), start)) ::unlink(it->path().c_str());
}

}  // namespace halmoret::automation
