#include "automation/registry_lock_p.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <random>
#include <thread>

#include <halmoret/automation/registry.h>
#include "automation/registry_errors_p.h"
#include "automation/registry_location_p.h"
#include "automation/registry_queue_p.h"

namespace halmoret::automation {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

std::chrono::milliseconds patience = std::chrono::seconds(Registry::LockWaitSeconds);

std::string described(std::chrono::milliseconds wait) {
  if (wait.count() % 1000 != 0) return std::to_string(wait.count()) + " ms";
  const auto seconds = wait.count() / 1000;
  return std::to_string(seconds) + (seconds == 1 ? " second" : " seconds");
}

// The lock file, opened without following a link and without blocking on
// something that is not a file.
int openLockFile(const fs::path& registry, const fs::path& lock) {
  const int fd = ::open(lock.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (fd < 0) {
    // ELOOP, or EACCES where the kernel refuses links in sticky folders itself.
    const int error = errno;
    struct stat link {};
    if (::lstat(lock.c_str(), &link) == 0 && S_ISLNK(link.st_mode))
      writeFailed(registry, "its lock file " + lock.string() + " is a symbolic link; it is not followed");
    writeFailed(registry, "its lock file " + lock.string() + ": " + std::strerror(error));
  }
  struct stat file {};
  if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode)) {
    ::close(fd);
    writeFailed(registry, "its lock file " + lock.string() + " is not a regular file");
  }
  return fd;
}

// Whether `fd` is still the file at `lock`: one removed or replaced while
// this writer waited is locked by no one who comes after.
bool stillNamed(int fd, const fs::path& lock) {
  struct stat open {}, named {};
  return ::fstat(fd, &open) == 0 && ::lstat(lock.c_str(), &named) == 0 && open.st_dev == named.st_dev &&
         open.st_ino == named.st_ino;
}

}  // namespace

void RegistryLock::setPatience(std::chrono::milliseconds wait) { patience = wait; }

RegistryLock::Deadline RegistryLock::deadline() { return std::chrono::steady_clock::now() + patience; }

bool RegistryLock::holdsCurrent() {
  if (stillNamed(fd_, lock_)) return true;
  const int current = ::open(lock_.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
  if (current < 0) return false;
  struct stat file {};
  if (::fstat(current, &file) != 0 || !S_ISREG(file.st_mode) || ::flock(current, LOCK_EX | LOCK_NB) != 0 ||
      !stillNamed(current, lock_)) {
    ::close(current);
    return false;
  }
  ::close(fd_);
  fd_ = current;
  return true;
}

// Waits its turn in the line (registry_queue_p.h), then tries without
// blocking, sleeping between tries, so a writer never waits past its
// patience for a holder that never lets go. The pauses stay short and vary
// at random: with long ones a waiter would sleep through the moment the
// lock comes free, and waiters that came together would keep trying at the
// same moments.
RegistryLock::RegistryLock(const fs::path& registry, Deadline deadline) : lock_(lockFileOf(registry)) {
  const fs::path& lock = lock_;
  std::minstd_rand jitter(static_cast<unsigned>(::getpid()) ^
                          static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
  WaitingLine line(lock);
  for (;;) {
    if (fd_ < 0) fd_ = openLockFile(registry, lock);
    if (!line.myTurn()) {
      // Another waiter came first.
    } else if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) {
      if (stillNamed(fd_, lock)) return;
      ::close(fd_);
      fd_ = -1;
    } else if (errno == EWOULDBLOCK || errno == EINTR) {
      line.join();
    } else {
      const int error = errno;
      ::close(fd_);
      writeFailed(registry, "cannot lock " + lock.string() + ": " + std::strerror(error));
    }
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) {
      if (fd_ >= 0) ::close(fd_);
      writeFailed(registry, "its lock file " + lock.string() +
                                " is held by another process, which did not let it go within " + described(patience));
    }
    if (fd_ >= 0) {
      const std::chrono::microseconds pause(500 + jitter() % 1500);
      std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    }
  }
}

RegistryLock::~RegistryLock() { ::close(fd_); }

}  // namespace halmoret::automation
