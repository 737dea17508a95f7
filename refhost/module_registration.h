#pragma once
// Makes the keyboard module creatable by ProgID: registers it into the
// registry named by HALMORET_REGISTRY or, when that is not set, into one
// under the build tree (setting HALMORET_REGISTRY for this process, so the
// runtime's loader reads the same file). The user's own registry is never
// touched.

#include <filesystem>

#include "automation/result.h"

namespace halmoret::refhost {

// `module` and `buildRegistry` are absolute paths.
automation::Status registerModule(const std::filesystem::path& module, const std::filesystem::path& buildRegistry);

}  // namespace halmoret::refhost
