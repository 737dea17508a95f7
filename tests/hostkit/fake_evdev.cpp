/*
 * Answers the evdev requests libevdev makes on a FIFO, by defining ioctl() in the test program
 * itself. Each call looks its descriptor up by device and inode in one table for the whole
 * process; a hit is answered from that description, and a miss goes on to the kernel. The table
 * has no lock, so descriptions may change only while no other thread calls ioctl().
 */
#include "fake_evdev.h"

#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstring>
#include <utility>

namespace halmoret::testing {

namespace {

std::map<std::pair<dev_t, ino_t>, FakeEvdev>& devices() {
  static std::map<std::pair<dev_t, ino_t>, FakeEvdev> all;
  return all;
}

FakeEvdev* fakeFor(int fd) {
  struct stat st {};
  // The test for an empty table comes first, so programs that describe no device pay for no fstat.
  if (devices().empty() || ::fstat(fd, &st) != 0) return nullptr;
  const auto found = devices().find({st.st_dev, st.st_ino});
  return found == devices().end() ? nullptr : &found->second;
}

// Sets one bit per code, as the kernel's bit masks do: code 57 is bit 1 of byte 7. Takes a set of
// codes or a map keyed by them, and leaves out codes beyond the caller's buffer.
int bits(void* to, unsigned size, const auto& codes) {
  auto* bytes = static_cast<unsigned char*>(to);
  std::memset(bytes, 0, size);
  for (const auto& entry : codes) {
    int code;
    if constexpr (requires { entry.first; }) code = entry.first;
    else code = entry;
    if (static_cast<unsigned>(code / 8) < size) bytes[code / 8] |= static_cast<unsigned char>(1u << (code % 8));
  }
  return static_cast<int>(size);
}

int refuse(int error) {
  errno = error;
  return -1;
}

int answer(FakeEvdev& d, unsigned long request, void* arg) {
  if (_IOC_TYPE(request) != 'E') return refuse(ENOTTY);
  const unsigned nr = _IOC_NR(request), size = _IOC_SIZE(request);
  switch (nr) {
    case 0x01: *static_cast<int*>(arg) = EV_VERSION; return 0;
    case 0x02: *static_cast<input_id*>(arg) = {.bustype = BUS_USB, .vendor = d.vendor, .product = d.product, .version = 1}; return 0;
    case 0x06: {
      const std::size_t n = std::min<std::size_t>(size, d.name.size() + 1);
      std::memcpy(arg, d.name.c_str(), n);
      return static_cast<int>(n);
    }
    case 0x07: case 0x08: return refuse(ENOENT);  // no physical path, no unique id
    case 0x18: return bits(arg, size, d.held);
    case 0x09: case 0x19: case 0x1a: case 0x1b: return bits(arg, size, std::set<int>{});
    case 0x90:
      if (d.refuseGrab) return refuse(EBUSY);
      // A null argument lets go of a grab, so only calls that take one are counted.
      if (arg) ++d.grabs;
      return 0;
    case 0x91: case 0xa0: return 0;  // revoke, clock
    default: break;
  }
  if (nr == 0x20) {  // EVIOCGBIT(0): the event types
    std::set<int> types{EV_SYN};
    if (!d.keys.empty()) types.insert(EV_KEY);
    if (!d.axes.empty()) types.insert(EV_ABS);
    return bits(arg, size, types);
  }
  if (nr > 0x20 && nr < 0x40) {
    const unsigned type = nr - 0x20;
    if (type == EV_KEY) return bits(arg, size, d.keys);
    if (type == EV_ABS) return bits(arg, size, d.axes);
    return bits(arg, size, std::set<int>{});
  }
  // An axis the description lacks is answered with zeros, not an error.
  if (nr >= 0x40 && nr < 0x40 + ABS_CNT && _IOC_DIR(request) == _IOC_READ) {
    const auto axis = d.axes.find(static_cast<int>(nr - 0x40));
    *static_cast<input_absinfo*>(arg) = axis == d.axes.end() ? input_absinfo{} : axis->second;
    return 0;
  }
  return refuse(EINVAL);
}

}  // namespace

FakeEvdev& fakeEvdev(const std::string& path, FakeEvdev device) {
  struct stat st {};
  ::stat(path.c_str(), &st);
  // A std::map does not move its entries, so earlier references survive later additions.
  return devices()[{st.st_dev, st.st_ino}] = std::move(device);
}

void forgetFakeEvdevs() { devices().clear(); }

}  // namespace halmoret::testing

// Before the C library's in the lookup order, so libevdev's calls come here.
extern "C" __attribute__((visibility("default"))) int ioctl(int fd, unsigned long request, ...) noexcept {
  va_list list;
  va_start(list, request);
  void* arg = va_arg(list, void*);
  va_end(list);
  if (halmoret::testing::FakeEvdev* device = halmoret::testing::fakeFor(fd))
    return halmoret::testing::answer(*device, request, arg);
  // The raw system call, because calling ioctl() here would come straight back to this function.
  return static_cast<int>(::syscall(SYS_ioctl, fd, request, arg));
}
