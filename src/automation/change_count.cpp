#include "automation/change_count_p.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>

#include <halmoret/automation/error.h>
#include <halmoret/automation/file_trust.h>

namespace halmoret::automation {

namespace fs = std::filesystem;

namespace {

constexpr off_t CountSize = sizeof(std::uint64_t);

}  // namespace

fs::path lockFileOf(const fs::path& registry) { return registry.string() + ".lock"; }

int prepareChangeCount(int lockFd) {
  struct stat file {};
  if (::fstat(lockFd, &file) != 0) return errno;
  return file.st_size >= CountSize ? 0 : ::posix_fallocate(lockFd, 0, CountSize);
}

int raiseChangeCount(int lockFd) {
  std::uint64_t count = 0;
  ssize_t n;
  while ((n = ::pread(lockFd, &count, sizeof count, 0)) < 0 && errno == EINTR) {
  }
  if (n < 0) return errno;
  if (n != CountSize) count = 0;
  ++count;
  while ((n = ::pwrite(lockFd, &count, sizeof count, 0)) < 0 && errno == EINTR) {
  }
  if (n < 0) return errno;
  return n == CountSize ? 0 : EIO;
}

std::unique_ptr<ChangeCount> ChangeCount::map(const fs::path& registry) {
  fs::path lock;
  try {
    lock = trustedPath(lockFileOf(registry), "registry lock file");
  } catch (const Error&) {
    return nullptr;
  }
  const int fd = ::open(lock.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return nullptr;
  struct stat file {};
  void* mapping = MAP_FAILED;
  if (::fstat(fd, &file) == 0 && S_ISREG(file.st_mode) && file.st_size >= CountSize)
    mapping = ::mmap(nullptr, CountSize, PROT_READ, MAP_SHARED, fd, 0);
  ::close(fd);
  if (mapping == MAP_FAILED) return nullptr;
  return std::unique_ptr<ChangeCount>(new ChangeCount(mapping));
}

ChangeCount::~ChangeCount() { ::munmap(mapping_, CountSize); }

// A plain read, as the page is read-only and some processors' atomic 64-bit
// loads write. A torn read while a writer raises the count only makes the
// reader read the registry once more. The fence keeps the read before the
// reading of the registry that follows it.
std::uint64_t ChangeCount::value() const noexcept {
  const std::uint64_t count = *static_cast<const volatile std::uint64_t*>(mapping_);
  std::atomic_thread_fence(std::memory_order_acquire);
  return count;
}

}  // namespace halmoret::automation
