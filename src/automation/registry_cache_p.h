#pragma once
// The registry at Registry::defaultPath() as this process last read it,
// shared by every lookup, and what tells whether the file changed since.
// Used from the application's thread only (registry.h), so it takes no lock.

#include <sys/types.h>

#include <ctime>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <halmoret/automation/registry.h>
#include "automation/registry_location_p.h"

namespace halmoret::automation {

// What tells one version of a file from another without opening it: a
// stat() by path, which cannot fault and follows the name to whatever file
// holds it now.
struct FileStamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  timespec modified{}, changed{};
  // Taken long enough after the file's last change that a later change
  // cannot carry the same times (see of()).
  bool settled = false;

  HALMORET_AUTOMATION_EXPORT static FileStamp of(const std::filesystem::path& path);  // exported for tests
  bool sameFile(const FileStamp& other) const;

  // For tests that check what the stamp itself tells: every stamp settled.
  // Exported for them.
  HALMORET_AUTOMATION_EXPORT static void settleAtOnce(bool atOnce);
};

class SharedRegistry {
 public:
  static SharedRegistry& instance();

  // The registry as the file holds it now, read again when its stamp
  // differs from the one taken before the last read or that stamp was not
  // settled, and parsed again only when the text read differs. Throws as Registry::defaultPath() and Registry::load() do; a
  // failed read is tried again at the next call.
  std::shared_ptr<const Registry> get();

 private:
  // Works the path out again when a variable it follows changed.
  void locate();

  LocationVariables location_;  // those path_ was worked out from
  std::filesystem::path path_;
  FileStamp stamp_;  // taken before cached_ was read
  std::optional<std::string> text_;  // what cached_ was read from
  std::shared_ptr<const Registry> cached_;
};

// The registrations installed with the modules (Registry::systemFolder()),
// each file read once and again when its stamp changed or was not settled,
// as SharedRegistry reads the user's. A lookup costs a stat() of the folder
// and of each file in it.
class SystemRegistrations {
 public:
  static SystemRegistrations& instance();

  // The trusted registries of the folder in the order of their names; the
  // others' names and reasons go to `refused` when given. Throws as
  // Registry::systemFolder() does.
  std::vector<std::shared_ptr<const Registry>> get(std::vector<std::string>* refused);

 private:
  struct File {
    FileStamp stamp;  // taken before it was read
    std::shared_ptr<const Registry> registry;  // or, when refused, nullptr
    std::string refusal;
  };
  void list();  // the folder's registration files, kept when unchanged

  std::filesystem::path folder_;
  FileStamp folderStamp_;
  std::map<std::string, File> files_;  // by name
};

}  // namespace halmoret::automation
