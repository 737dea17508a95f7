#pragma once
// How the writers of a registry file tell every process that reads it that
// it changed: a count in the first eight bytes of its lock file, raised under
// the writers' lock once each new registry is in place. A reader maps the
// count, so that a lookup learns whether to read the registry again without
// asking the file system. Writers only ever grow the lock file: a mapped
// file cut short by hand would fault its readers.

#include <cstdint>
#include <filesystem>
#include <memory>

namespace halmoret::automation {

// "<registry>.lock", beside the registry.
std::filesystem::path lockFileOf(const std::filesystem::path& registry);

// Gives the lock file open for writing at `lockFd` room for the count, so
// that raising it later cannot fail for want of space. 0 or an errno value.
int prepareChangeCount(int lockFd);
// 0 or an errno value.
int raiseChangeCount(int lockFd);

class ChangeCount {
 public:
  // The count of the registry at `registry`, or nullptr when its lock file
  // is missing, too short to hold one (an older writer's) or could be
  // changed by someone other than this user or root: the reader then
  // compares the registry file itself.
  static std::unique_ptr<ChangeCount> map(const std::filesystem::path& registry);
  ~ChangeCount();
  ChangeCount(const ChangeCount&) = delete;
  ChangeCount& operator=(const ChangeCount&) = delete;

  std::uint64_t value() const noexcept;

 private:
  explicit ChangeCount(void* mapping) : mapping_(mapping) {}
  void* mapping_;
};

}  // namespace halmoret::automation
