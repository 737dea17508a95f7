#include "automation/registry_queue_p.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <system_error>

namespace halmoret::automation {

namespace fs = std::filesystem;

namespace {

std::string ticketStart(const fs::path& lock) { return "." + lock.filename().string() + ".wait."; }

// Whether the ticket file at `path` is a dead waiter's: its lock can be had.
bool dead(const fs::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return false;
  const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  ::close(fd);
  return free;
}

}  // namespace

WaitingLine::~WaitingLine() {
  if (ticket_.empty()) return;
  ::unlink((lock_.parent_path() / ticket_).c_str());
  ::close(fd_);
}

std::string WaitingLine::oldestOther() const {
  const std::string start = ticketStart(lock_);
  std::string oldest;
  std::error_code error;
  for (fs::directory_iterator it(lock_.parent_path(), error), end; !error && it != end; it.increment(error)) {
    const std::string name = it->path().filename().string();
    if (!name.starts_with(start) || name == ticket_) continue;
    struct stat file {};
    if (::lstat(it->path().c_str(), &file) != 0 || !S_ISREG(file.st_mode) || file.st_uid != ::geteuid()) continue;
    if (dead(it->path())) {
      ::unlink(it->path().c_str());
      continue;
    }
    if (oldest.empty() || name < oldest) oldest = name;
  }
  return oldest;
}

// Made unnamed where the file system allows, locked, and only then named,
// so that no one sees it unlocked and takes it for a dead waiter's.
void WaitingLine::takeTicket() {
  timespec now {};
  ::clock_gettime(CLOCK_REALTIME, &now);
  char stamp[48];
  std::snprintf(stamp, sizeof stamp, "%020lld%09ld-%d", static_cast<long long>(now.tv_sec), now.tv_nsec,
                static_cast<int>(::getpid()));
  const std::string name = ticketStart(lock_) + stamp;
  const fs::path path = lock_.parent_path() / name;
  int fd = ::open(lock_.parent_path().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
  if (fd >= 0) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    if (::flock(fd, LOCK_EX) != 0 || ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) != 0) {
      ::close(fd);
      return;
    }
  } else {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return;
    ::flock(fd, LOCK_EX);
  }
  fd_ = fd;
  ticket_ = name;
}

bool WaitingLine::myTurn() {
  const std::string oldest = oldestOther();
  if (oldest.empty()) return true;
  join();
  // Without a ticket (the folder refused one) it does not wait in line.
  return ticket_.empty() || ticket_ < oldest;
}

void WaitingLine::join() {
  if (ticket_.empty()) takeTicket();
}

}  // namespace halmoret::automation
