/*
 * Opens switch devices for reading without blocking, tells evdev devices from pipes, and lists the
 * candidates in a folder. A failed open comes back as a line of text, an empty string meaning
 * success. The caller then owns the descriptor and must pass it to closeDevice, since destroying
 * an OpenDevice frees only its libevdev handle.
 */
#include "hostkit/input_devices_p.h"

#include <fcntl.h>
#include <grp.h>
#include <libevdev/libevdev.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <vector>

namespace halmoret::hostkit::detail {

namespace {

// Gives the numeric id when the group has no name, and nothing when stat fails.
std::string groupOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  const group* g = ::getgrgid(st.st_gid);
  return g ? g->gr_name : std::to_string(st.st_gid);
}

}  // namespace

void EvdevFree::operator()(libevdev* device) const { libevdev_free(device); }

std::string openDevice(const std::string& path, OpenDevice& opened) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    // Saved at once, as later calls may overwrite errno.
    const int error = errno;
    if (error == EACCES || error == EPERM)
      return "switch device " + path + ": permission denied; it belongs to the group \"" + groupOf(path) +
             "\": add the user to it (adduser USER " + groupOf(path) + ") and log in again";
    return "switch device " + path + ": " + std::strerror(error);
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    const std::string line = "switch device " + path + ": " + std::strerror(errno);
    ::close(fd);
    return line;
  }
  libevdev* evdev = nullptr;
  const int error = libevdev_new_from_fd(fd, &evdev);
  // A pipe fails the libevdev step too, but is kept, with evdev left null.
  if (error != 0 && !S_ISFIFO(st.st_mode)) {
    ::close(fd);
    // A character device that answers no evdev request (/dev/zero, a tty).
    return "switch device " + path + ": not an input device (" + std::strerror(-error) + ")";
  }
  opened.fd = fd;
  opened.evdev.reset(error == 0 ? evdev : nullptr);
  opened.dev = st.st_dev;
  opened.ino = st.st_ino;
  return {};
}

void closeDevice(OpenDevice& opened) {
  opened.evdev.reset();
  if (opened.fd >= 0) ::close(opened.fd);
  // Makes a second close harmless and marks the device as closed.
  opened.fd = -1;
}

std::vector<std::string> inputDevicePaths(const std::string& folder) {
  std::vector<std::string> paths;
  // With an error code, a folder that can't be opened gives an empty list and no exception.
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(folder, error))
    if (entry.path().filename().string().starts_with("event")) paths.push_back(entry.path().string());
  // Text order: event10 comes before event2.
  std::sort(paths.begin(), paths.end());
  return paths;
}

}  // namespace halmoret::hostkit::detail
