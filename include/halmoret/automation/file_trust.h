#pragma once
/// \file
/// Files the runtime reads code or class locations from (modules, the
/// registry) are used only when no one but this user or root can change them.
///
/// Threads: on the application's thread only, as the whole runtime.

#include <filesystem>
#include <string>
#include <string_view>

#include <halmoret/automation/automation_export.h>
#include <halmoret/automation/error.h>

namespace halmoret::automation {

/// The error for a failed file operation with `error` (an errno value):
/// 53 when the file is not there, 70 when access is denied, else 75.
/// `what` starts the description ("module /p/lib.so").
HALMORET_AUTOMATION_EXPORT Error fileError(int error, const std::string& what);

/// The real path of the existing file `path`, once it and every folder on
/// the way to it from the root have passed these checks, as sshd and sudo
/// make them:
///  - owned by this process's user or by root;
///  - not writable by the group or by other users.
/// The one exception is a root-owned folder with the sticky bit (/tmp, mode
/// 1777): others may add entries to it but cannot rename or remove anyone
/// else's, and the entry below it must pass the checks itself. A folder
/// owned by anybody else stays refused even with the sticky bit, since its
/// owner can still replace what is in it.
/// Throws Error 70 naming `kind` ("module", "registry"), the file or folder
/// and the reason, or fileError() when the path cannot be resolved.
HALMORET_AUTOMATION_EXPORT std::filesystem::path trustedPath(const std::filesystem::path& path, std::string_view kind);

}  // namespace halmoret::automation
