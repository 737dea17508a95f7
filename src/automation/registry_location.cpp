/*
 * Works out where the registry file is and prepares the way for writing it. The environment is
 * read at each call, and an empty variable counts as unset: a file named outright wins over the
 * data folder, which wins over the home folder. A writer then resolves a symbolic link with
 * writtenPath() and derives the lock file's name from the result.
 */
#include <halmoret/automation/registry.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "automation/registry_errors_p.h"
#include "automation/registry_location_p.h"

namespace halmoret::automation {

namespace fs = std::filesystem;

namespace {

const char* environment(const char* name) {
  const char* value = std::getenv(name);
  return value && *value ? value : nullptr;
}

}  // namespace

// The loop goes on after a difference so that all the values are recorded; stopping at the first
// would report one change twice. Unset and empty compare equal, so the first call reports a change
// only if some variable has a value.
bool LocationVariables::changed() {
  bool changed = false;
  for (std::size_t i = 0; i < std::size(Names); ++i) {
    const char* now = environment(Names[i]);
    if (values_[i] == (now ? now : "")) continue;
    values_[i] = now ? now : "";
    changed = true;
  }
  return changed;
}

Result<fs::path> Registry::defaultPath() {
  if (const char* file = environment("HALMORET_REGISTRY")) {
    // Refused rather than resolved, since a relative path would name a different file in each
    // working directory.
    if (!fs::path(file).is_absolute())
      return Error(errc::InvalidCall, std::string("registry ") + file +
                                          " (HALMORET_REGISTRY): the path is relative; only absolute paths are used");
    return fs::path(file);
  }
  // Relative XDG directories are to be ignored.
  if (const char* data = environment("XDG_DATA_HOME"); data && fs::path(data).is_absolute())
    return fs::path(data) / "halmoret" / "registry.json";
  if (const char* home = environment("HOME")) return fs::path(home) / ".local" / "share" / "halmoret" / "registry.json";
  return Error(errc::FileNotFound, "File not found: no registry, as neither HALMORET_REGISTRY, XDG_DATA_HOME nor HOME is set");
}

Result<fs::path> Registry::systemFolder() {
  const char* folder = environment("HALMORET_SYSTEM_REGISTRY");
  if (!folder) return fs::path(HALMORET_SYSTEM_REGISTRATIONS);
  if (!fs::path(folder).is_absolute())
    return Error(errc::InvalidCall, std::string("system registrations ") + folder +
                                        " (HALMORET_SYSTEM_REGISTRY): the path is relative; only absolute paths are used");
  return fs::path(folder);
}

fs::path writtenPath(const fs::path& named) {
  struct stat link {};
  // A name that does not exist yet ends here too, so a first write creates the file under that
  // very name.
  if (::lstat(named.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return named;
  // Whoever owns the link chooses what is written: only the user or root.
  if (link.st_uid != ::geteuid() && link.st_uid != 0)
    throw Error(errc::PermissionDenied, "Permission denied: registry " + named.string() +
                                            " is not written: it is a symbolic link owned by user " +
                                            std::to_string(link.st_uid) + ", neither you nor root");
  std::error_code error;
  // canonical() follows the whole chain of links and fails if its end does not exist.
  fs::path real = fs::canonical(named, error);
  if (error) {
    // A second code keeps the message in `error` intact for the text below.
    std::error_code ignored;
    writeFailed(named, "it is a symbolic link to " + fs::read_symlink(named, ignored).string() +
                           ", which leads to no file (" + error.message() +
                           "); a link is written through only to an existing registry");
  }
  return real;
}

// Parents come first: with only /a present, /a/b/c recurses up to /a, then makes /a/b and /a/b/c
// on the way back.
void makeFolders(const fs::path& registry, const fs::path& folder) {
  // Ends the recursion at the root, which is its own parent.
  if (folder.empty() || folder == folder.parent_path()) return;
  struct stat entry {};
  if (::stat(folder.c_str(), &entry) == 0) return;
  makeFolders(registry, folder.parent_path());
  // EEXIST is accepted because another process may create the folder between stat() and mkdir().
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) writeFailed(registry, errno);
}

fs::path lockFileOf(const fs::path& registry) { return registry.string() + ".lock"; }

}  // namespace halmoret::automation
