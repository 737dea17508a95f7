#pragma once
// Inside the device switch: opening what a switch device names, as an
// evdev device through libevdev or as a pipe of input_event records.

#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

struct libevdev;

namespace halmoret::hostkit::detail {

struct EvdevFree {
  void operator()(libevdev* device) const;
};
using Evdev = std::unique_ptr<libevdev, EvdevFree>;

// An open device: an evdev device (evdev set) or a pipe (evdev null).
struct OpenDevice {
  int fd = -1;
  Evdev evdev;
  dev_t dev = 0;  // of the file open, to notice another made at its path
  ino_t ino = 0;
};

// Opens `path`: "" with `opened` set, or the line saying why it cannot be
// read.
std::string openDevice(const std::string& path, OpenDevice& opened);
void closeDevice(OpenDevice& opened);

// The event* files in `folder`, in name order.
std::vector<std::string> inputDevicePaths(const std::string& folder);

}  // namespace halmoret::hostkit::detail
