/*
 * Decides whether a file may be used by checking who could change it. The two-argument functions
 * both go through the three-argument trustedPath, which resolves the path and then tests the file
 * and each folder above it, because whoever can write to a folder can swap what lies in it. A
 * refusal or a failed system call leaves as a thrown Error.
 */
#include <halmoret/automation/file_trust.h>

#include "automation/file_trust_p.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace halmoret::automation {

namespace fs = std::filesystem;

namespace {

std::string octal(mode_t mode) {
  // Four octal digits and the NUL fit. The mask drops the file type bits, so mode 0100664 gives
  // 0664.
  char text[8];
  std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
  return text;
}

// Why `entry` could be changed by someone other than root, and, unless
// `rootOnly`, the user, or empty when it cannot.
std::string distrust(const struct stat& entry, bool rootOnly) {
  if (rootOnly && entry.st_uid != 0) return "is owned by user " + std::to_string(entry.st_uid) + ", not root";
  if (entry.st_uid != ::geteuid() && entry.st_uid != 0)
    return "is owned by user " + std::to_string(entry.st_uid) + ", neither you nor root";
  // In a sticky folder such as /tmp (mode 1777) other users cannot rename or delete entries they
  // do not own, so its open write permission is accepted when root owns it.
  const bool stickyRootFolder = S_ISDIR(entry.st_mode) && (entry.st_mode & S_ISVTX) && entry.st_uid == 0;
  if (stickyRootFolder) return {};
  if (entry.st_mode & S_IWOTH) return "is writable by other users (mode " + octal(entry.st_mode) + ")";
  if (entry.st_mode & S_IWGRP) return "is writable by its group (mode " + octal(entry.st_mode) + ")";
  return {};
}

}  // namespace

Error fileError(int error, const std::string& what) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return Error(errc::FileNotFound, what + ": file not found");
    case EACCES:
    case EPERM: return Error(errc::PermissionDenied, "Permission denied: " + what);
    default: return Error(errc::PathFileAccess, "Path/File access error: " + what + ": " + std::strerror(error));
  }
}

fs::path trustedPath(const fs::path& path, std::string_view kind) { return trustedPath(path, kind, false); }

fs::path rootTrustedPath(const fs::path& path, std::string_view kind) { return trustedPath(path, kind, true); }

fs::path trustedPath(const fs::path& path, std::string_view kind, bool rootOnly) {
  const std::string what = std::string(kind) + " " + path.string();
  std::error_code ec;
  // Links are resolved first, so the walk tests the folders that really hold the file.
  const fs::path real = fs::canonical(path, ec);
  if (ec) throw fileError(ec.value(), what);
  for (fs::path p = real;; p = p.parent_path()) {
    struct stat entry {};
    if (::stat(p.c_str(), &entry) != 0) throw fileError(errno, what);
    if (const std::string why = distrust(entry, rootOnly); !why.empty())
      throw Error(errc::PermissionDenied, "Permission denied: " + what + " is not used: " +
                                              (S_ISDIR(entry.st_mode) ? "the folder " : "the file ") + p.string() +
                                              " " + why);
    // The root is its own parent and ends the walk: /a/b is tested as /a/b, /a, then /. Callers
    // get the resolved path that was tested.
    if (p == p.parent_path()) return real;
  }
}

}  // namespace halmoret::automation
