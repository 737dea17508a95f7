#pragma once
// Orders every writer of one registry file: an exclusive flock on
// "<registry>.lock" beside it, held from before the read until after the
// rename. The lock file holds nothing and stays; removing or replacing it
// only makes the next writer lock the file then at its name, and the writer
// that held the old one take the new one before it writes, or start over
// when another writer has it.

#include <chrono>
#include <filesystem>

#include <halmoret/automation/automation_export.h>

namespace halmoret::automation {

class RegistryLock {
 public:
  using Deadline = std::chrono::steady_clock::time_point;
  // The end of the patience (Registry::LockWaitSeconds) from now: one for
  // every try of one write.
  static Deadline deadline();

  // Takes the lock of `registry`, the file the writer replaces (writtenPath()).
  // Throws Error 75 naming the lock file when it is a symbolic link or not a
  // regular file, when it cannot be opened, or when other processes hold
  // the lock past `deadline`.
  RegistryLock(const std::filesystem::path& registry, Deadline deadline);
  ~RegistryLock();  // lets the lock go
  RegistryLock(const RegistryLock&) = delete;
  RegistryLock& operator=(const RegistryLock&) = delete;

  // How long writers wait, for tests that hold the lock themselves
  // (exported for them).
  HALMORET_AUTOMATION_EXPORT static void setPatience(std::chrono::milliseconds patience);

  // Whether this writer holds the lock of the file now at the lock's name:
  // the one it locked, or, when that was removed or replaced, the new one,
  // taken now if no one holds it. False when another writer holds the new
  // one and may have read the registry meanwhile: this writer must start
  // over.
  bool holdsCurrent();

 private:
  std::filesystem::path lock_;
  int fd_ = -1;
};

}  // namespace halmoret::automation
