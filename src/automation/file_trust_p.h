#pragma once
// The trust checks of file_trust.h for files only root may change: the
// registrations installed with the modules.

#include <filesystem>
#include <string_view>

namespace halmoret::automation {

// As trustedPath(), with root the only owner trusted, the user included.
std::filesystem::path rootTrustedPath(const std::filesystem::path& path, std::string_view kind);

// trustedPath() or, with `rootOnly`, rootTrustedPath().
std::filesystem::path trustedPath(const std::filesystem::path& path, std::string_view kind, bool rootOnly);

}  // namespace halmoret::automation
