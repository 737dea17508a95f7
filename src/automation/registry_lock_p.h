#pragma once
// Orders every writer of one registry file: an exclusive flock on
// "<registry>.lock" beside it, held from before the read until after the
// rename. The lock file holds nothing and stays; removing or replacing it
// only makes the next writer lock the file then at its name.

#include <chrono>
#include <filesystem>

#include <halmoret/automation/automation_export.h>

namespace halmoret::automation {

class RegistryLock {
 public:
  // Takes the lock of `registry`, the file the writer replaces (writtenPath()).
  // Throws Error 75 naming the lock file when it is a symbolic link or not a
  // regular file, when it cannot be opened, or when another process holds
  // the lock longer than the patience (Registry::LockWaitSeconds).
  explicit RegistryLock(const std::filesystem::path& registry);
  ~RegistryLock();  // lets the lock go
  RegistryLock(const RegistryLock&) = delete;
  RegistryLock& operator=(const RegistryLock&) = delete;

  // How long writers wait, for tests that hold the lock themselves
  // (exported for them).
  HALMORET_AUTOMATION_EXPORT static void setPatience(std::chrono::milliseconds patience);

 private:
  int fd_ = -1;
};

}  // namespace halmoret::automation
