#pragma once
// A FIFO that libevdev takes for an input device: this test program's own
// ioctl() answers the evdev requests made on it from a description the test
// gives and changes (the keys the "kernel" holds down, a grab), and the test
// writes the device's input_event records into the FIFO. Any other
// descriptor's ioctl goes to the kernel.

#include <linux/input.h>

#include <cstdint>
#include <map>
#include <set>
#include <string>

namespace halmoret::testing {

struct FakeEvdev {
  std::string name = "Fake switch interface";
  std::uint16_t vendor = 0x1234, product = 0x5678;
  std::set<int> keys;                      // EV_KEY codes it has
  std::map<int, input_absinfo> axes;       // EV_ABS codes it has, and their state
  std::set<int> held;                      // keys down, as the kernel would report them
  int grabs = 0;                           // EVIOCGRAB calls that took it
  bool refuseGrab = false;
};

// Makes the FIFO at `path` (as it is now: a FIFO made again there is
// another) answer as `device`; the reference stays valid until forgotten.
FakeEvdev& fakeEvdev(const std::string& path, FakeEvdev device);
void forgetFakeEvdevs();

}  // namespace halmoret::testing
