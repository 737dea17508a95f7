#pragma once
// The registry's file format: one JSON object
//   {"format": 1, "classes": [...], "interfaces": [...], "typeLibraries": [...]}
// read strictly, so that a file that is not exactly a registry is refused
// with a reason rather than half understood.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include <halmoret/automation/registry.h>

namespace halmoret::automation {

struct RegistryFormat {
  // Bumped when a reader of the old layout would misread the new one.
  static constexpr std::uint64_t Version = 1;
  // Containers nested deeper than the format's own (a parameter, at 6) are
  // refused before they are built.
  static constexpr int MaxDepth = 8;

  // The registry of the file `path` whose contents are `text`. Throws
  // badFormat() saying what is wrong: not JSON, a key twice in one object,
  // nested too deep, a field missing or of the wrong type.
  // Both exported for the tests and the fuzz target of the format.
  HALMORET_AUTOMATION_EXPORT static Registry parse(std::string_view text, const std::filesystem::path& path);
  HALMORET_AUTOMATION_EXPORT static std::string serialized(const Registry& registry);
};

// Who may own a registry file and its folders: the user or root, or, for
// the registrations installed with the modules, root alone.
enum class TrustedOwner { UserOrRoot, RootOnly };

// The contents of the registry file at `path` once it and its folders
// passed the trust checks (file_trust.h), or nullopt when there is no such
// file. Refused as Registry::load() says, a file over MaxFileSize without
// being read.
std::optional<std::string> readRegistryFile(const std::filesystem::path& path,
                                            TrustedOwner owner = TrustedOwner::UserOrRoot);

// For tests of the size limit that need no file of a gigabyte: the limit
// in place of Registry::MaxFileSize (exported for them).
HALMORET_AUTOMATION_EXPORT void setLargestFile(std::size_t size);

// Error 321 naming the registry file and what is wrong with it.
[[noreturn]] void badFormat(const std::filesystem::path& path, const std::string& what);

}  // namespace halmoret::automation
