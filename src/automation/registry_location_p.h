#pragma once
// Where the registry is: the variables that choose its file, and the file a
// writer actually replaces when the chosen name is a symbolic link.

#include <filesystem>
#include <string>

namespace halmoret::automation {

// The values of the variables the registry's location follows, "" for
// unset, as they were when the location was last worked out.
class LocationVariables {
 public:
  // Whether any changed since the last call, which records them.
  bool changed();

 private:
  static constexpr const char* Names[] = {"HALMORET_REGISTRY", "XDG_DATA_HOME", "HOME"};
  std::string values_[std::size(Names)];
};

// The file a writer of the registry named `named` (absolute) replaces and
// locks beside: `named` itself, or, when it is a symbolic link, the existing
// file it leads to, so that every name of one registry locks one lock file
// and a link stays a link. Throws Error 70 for a link owned by someone other
// than this user or root, 75 for a link that leads nowhere.
std::filesystem::path writtenPath(const std::filesystem::path& named);

// Creates the missing folders of `folder` private to the user, as the XDG
// base directory rules ask (0700), so that the registry's own folders pass
// the trust checks whatever the umask. Failures name `registry`.
void makeFolders(const std::filesystem::path& registry, const std::filesystem::path& folder);

// "<registry>.lock", beside the registry.
std::filesystem::path lockFileOf(const std::filesystem::path& registry);

}  // namespace halmoret::automation
