// "Press your switch": every readable input device listened to at once, for
// a carer who sets a switch up by pressing it.
#include <libevdev/libevdev.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>

#include <halmoret/hostkit/device_switch.h>
#include "hostkit/input_devices_p.h"

namespace halmoret::hostkit {

namespace {

using Clock = std::chrono::steady_clock;

struct Listened {
  std::string path;
  detail::OpenDevice device;
  std::vector<unsigned char> partial;  // of a pipe's record
  std::map<int, int> rest;             // each axis's value as listening began
};

FoundSwitch found(const Listened& from, const input_event& event) {
  FoundSwitch f;
  f.path = from.path;
  f.type = event.type;
  f.code = event.code;
  f.value = event.value;
  if (libevdev* evdev = from.device.evdev.get()) {
    f.name = libevdev_get_name(evdev);
    f.vendor = static_cast<std::uint16_t>(libevdev_get_id_vendor(evdev));
    f.product = static_cast<std::uint16_t>(libevdev_get_id_product(evdev));
  }
  return f;
}

// A key or button down, or an axis a quarter of its range from where it
// rested when listening began (a pipe tells no range: its axes never count).
bool moved(const Listened& from, const input_event& event) {
  if (event.type == EV_KEY) return event.value == 1;
  if (event.type != EV_ABS || !from.device.evdev) return false;
  const input_absinfo* info = libevdev_get_abs_info(from.device.evdev.get(), event.code);
  const auto at = from.rest.find(event.code);
  if (!info || at == from.rest.end()) return false;
  const std::int64_t range = static_cast<std::int64_t>(info->maximum) - info->minimum;
  return range > 0 && std::llabs(static_cast<std::int64_t>(event.value) - at->second) * 4 >= range;
}

// The events waiting on one device, at most a batch of them.
std::vector<input_event> take(Listened& from, bool& closed) {
  std::vector<input_event> events;
  if (libevdev* evdev = from.device.evdev.get()) {
    input_event event{};
    int flag = LIBEVDEV_READ_FLAG_NORMAL;
    for (int i = 0; i < DeviceSwitch::Batch; ++i) {
      const int status = libevdev_next_event(evdev, flag, &event);
      if (status == -EAGAIN && flag == LIBEVDEV_READ_FLAG_SYNC) {
        flag = LIBEVDEV_READ_FLAG_NORMAL;  // the state after dropped events is given: on to the events
        continue;
      }
      if (status == -EAGAIN) break;
      if (status < 0) {
        closed = true;
        break;
      }
      if (status == LIBEVDEV_READ_STATUS_SYNC) flag = LIBEVDEV_READ_FLAG_SYNC;
      events.push_back(event);
    }
    return events;
  }
  unsigned char buffer[DeviceSwitch::Batch * sizeof(input_event)];
  const ssize_t n = ::read(from.device.fd, buffer, sizeof buffer);
  if (n <= 0) {
    closed = n == 0 || (errno != EAGAIN && errno != EINTR);
    return events;
  }
  from.partial.insert(from.partial.end(), buffer, buffer + n);
  std::size_t used = 0;
  for (; used + sizeof(input_event) <= from.partial.size(); used += sizeof(input_event)) {
    input_event event;
    std::memcpy(&event, from.partial.data() + used, sizeof event);
    events.push_back(event);
  }
  from.partial.erase(from.partial.begin(), from.partial.begin() + static_cast<std::ptrdiff_t>(used));
  return events;
}

}  // namespace

std::optional<FoundSwitch> findPressedSwitch(int waitMs, const std::string& folder) {
  std::vector<Listened> devices;
  for (const std::string& path : detail::inputDevicePaths(folder)) {
    Listened listened;
    listened.path = path;
    if (!detail::openDevice(path, listened.device).empty()) continue;
    if (libevdev* evdev = listened.device.evdev.get())
      for (int code = 0; code <= ABS_MAX; ++code)
        if (const input_absinfo* info = libevdev_get_abs_info(evdev, code)) listened.rest[code] = info->value;
    devices.push_back(std::move(listened));
  }
  std::optional<FoundSwitch> result;
  const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(std::max(0, waitMs));
  while (!result && !devices.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left < 0) break;
    std::vector<pollfd> fds;
    for (const Listened& d : devices) fds.push_back({.fd = d.device.fd, .events = POLLIN, .revents = 0});
    if (::poll(fds.data(), fds.size(), static_cast<int>(left)) <= 0) continue;
    for (std::size_t i = 0; i < devices.size() && !result; ++i) {
      if (fds[i].revents == 0) continue;
      bool closed = false;
      for (const input_event& event : take(devices[i], closed))
        if (!result && moved(devices[i], event)) result = found(devices[i], event);
      // A pipe whose writer left stays quiet from now on.
      if (closed) detail::closeDevice(devices[i].device);
    }
    std::erase_if(devices, [](const Listened& d) { return d.device.fd < 0; });
  }
  for (Listened& d : devices) detail::closeDevice(d.device);
  return result;
}

}  // namespace halmoret::hostkit
