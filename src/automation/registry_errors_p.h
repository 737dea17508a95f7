#pragma once
// The error every failed write of the registry gives: 75 naming the file.

#include <cstring>
#include <filesystem>
#include <string>

#include <halmoret/automation/error.h>

namespace halmoret::automation {

[[noreturn]] inline void writeFailed(const std::filesystem::path& registry, const std::string& what) {
  throw Error(errc::PathFileAccess, "Can't write registry " + registry.string() + ": " + what);
}

[[noreturn]] inline void writeFailed(const std::filesystem::path& registry, int error) {
  writeFailed(registry, std::strerror(error));
}

}  // namespace halmoret::automation
