#include <halmoret/hostkit/device_switch.h>

#include <errno.h>
#include <libevdev/libevdev.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstring>
#include <stdexcept>

#include "hostkit/device_events_p.h"
#include "hostkit/input_devices_p.h"

namespace halmoret::hostkit {

namespace {

using detail::OpenDevice;

// "vvvv:pppp": four hexadecimal digits each.
std::optional<std::pair<int, int>> vendorProduct(const std::string& text) {
  if (text.size() != 9 || text[4] != ':') return std::nullopt;
  int vendor = 0, product = 0;
  const auto hex = [](const char* from, int& value) {
    const auto [end, ec] = std::from_chars(from, from + 4, value, 16);
    return ec == std::errc() && end == from + 4;
  };
  if (!hex(text.data(), vendor) || !hex(text.data() + 5, product)) return std::nullopt;
  return std::make_pair(vendor, product);
}

void requireCodes(const std::vector<int>& codes) {
  for (const int code : codes)
    if (code < 0 || code > KEY_MAX)
      throw std::invalid_argument("key code " + std::to_string(code) + " is not one (0 to " + std::to_string(KEY_MAX) + ")");
}

}  // namespace

std::vector<int> keyCodes(const std::string& list) {
  std::vector<int> codes;
  std::size_t from = 0;
  while (from <= list.size()) {
    const std::size_t comma = std::min(list.find(',', from), list.size());
    const std::string item = list.substr(from, comma - from);
    int code = libevdev_event_code_from_name(EV_KEY, item.c_str());
    if (code < 0) {
      const auto [end, ec] = std::from_chars(item.data(), item.data() + item.size(), code);
      if (ec != std::errc() || end != item.data() + item.size() || code < 0 || code > KEY_MAX)
        throw std::invalid_argument("unknown key or button \"" + item +
                                    "\" (a name such as KEY_SPACE or BTN_LEFT, or a number up to " +
                                    std::to_string(KEY_MAX) + ")");
    }
    codes.push_back(code);
    from = comma + 1;
  }
  return codes;
}

struct DeviceSwitch::Impl {
  Impl(DeviceSwitchConfig c, SwitchHandler h, Reporter r, Watch w)
      : config(std::move(c)), handler(std::move(h)), report(std::move(r)), watch(std::move(w)), decoder(config, handler) {}

  DeviceSwitchConfig config;
  SwitchHandler handler;
  Reporter report;
  Watch watch;
  detail::SwitchDecoder decoder;
  OpenDevice device;
  std::string path;         // of the device open
  std::string lastProblem;  // said once, until things change
  bool lost = false;        // it was open and went away
  bool dropping = false;    // a pipe said the kernel dropped events: skip to the next report
  std::vector<unsigned char> partial;

  void say(const std::string& line) {
    if (line == lastProblem) return;
    lastProblem = line;
    report(line);
  }

  std::optional<std::string> find() {
    if (config.device.starts_with("/")) return config.device;
    const auto ids = vendorProduct(config.device);
    std::string known;
    for (const std::string& candidate : detail::inputDevicePaths(config.inputFolder)) {
      OpenDevice probe;
      if (!detail::openDevice(candidate, probe).empty() || !probe.evdev) {
        detail::closeDevice(probe);
        continue;
      }
      const std::string name = libevdev_get_name(probe.evdev.get());
      const bool match = ids ? libevdev_get_id_vendor(probe.evdev.get()) == ids->first &&
                                   libevdev_get_id_product(probe.evdev.get()) == ids->second
                             : config.device == name;
      detail::closeDevice(probe);
      if (match) return candidate;
      known += (known.empty() ? "" : ", ") + name;
    }
    if (lost) return std::nullopt;  // its going away was said
    say("switch device: no input device is " + std::string(ids ? "" : "named ") + "\"" + config.device + "\"" +
        (known.empty() ? " (none can be read here)" : " (there are: " + known + ")"));
    return std::nullopt;
  }

  void open() {
    const std::optional<std::string> candidate = find();
    if (!candidate) return;
    OpenDevice opened;
    if (const std::string problem = detail::openDevice(*candidate, opened); !problem.empty()) {
      // Its absence after it went away was said; the rest is news.
      if (!lost || problem.find(": permission denied;") != std::string::npos) say(problem);
      return;
    }
    device = std::move(opened);
    opened.fd = -1;
    path = *candidate;
    partial.clear();
    dropping = false;
    if (device.evdev && config.grab && libevdev_grab(device.evdev.get(), LIBEVDEV_GRAB) != 0)
      say("switch device " + path + ": cannot grab it; other programs see its presses too");
    if (device.evdev) back();  // a pipe is back when something comes through it
    if (watch) watch(device.fd);
  }

  void back() {
    if (lost) report("switch device " + path + " is back");
    lost = false;
    lastProblem.clear();
  }

  void close() {
    if (device.fd < 0) return;
    detail::closeDevice(device);
    if (watch) watch(-1);
  }

  void gone() {
    close();
    if (!lost) report("switch device " + path + " went away; it is picked up again when it comes back");
    lost = true;
    lastProblem.clear();
    decoder.releaseAll(0);
  }

  bool readEvdev() {
    for (int handled = 0; handled < Batch; ++handled) {
      input_event event{};
      int status = libevdev_next_event(device.evdev.get(), LIBEVDEV_READ_FLAG_NORMAL, &event);
      if (status == LIBEVDEV_READ_STATUS_SYNC) {
        // Events were dropped: libevdev reads the device's state and gives
        // what changed, a release lost among them too.
        while (status == LIBEVDEV_READ_STATUS_SYNC) {
          decoder.handle(event);
          status = libevdev_next_event(device.evdev.get(), LIBEVDEV_READ_FLAG_SYNC, &event);
        }
        if (status == -EAGAIN) continue;
      }
      if (status == -EAGAIN && handled == 0 && hungUp()) {
        gone();  // a device that reads nothing and hangs up is gone, however it reads
        return false;
      }
      if (status == -EAGAIN || status == -EINTR) return false;
      if (status < 0) {  // unplugged (ENODEV)
        gone();
        return false;
      }
      decoder.handle(event);
    }
    return true;
  }

  bool readPipe() {
    // Records a handler's throw left: handled before more is read.
    bool more = partial.size() >= sizeof(input_event);
    if (!more) {
      unsigned char buffer[Batch * sizeof(input_event)];
      const std::size_t room = sizeof buffer - partial.size();  // partial holds less than a record
      const ssize_t n = ::read(device.fd, buffer, room);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return false;
      if (n <= 0) {  // the pipe's writer left
        gone();
        return false;
      }
      back();
      partial.insert(partial.end(), buffer, buffer + n);
      more = static_cast<std::size_t>(n) == room;
    }
    // Each record leaves the buffer before it is handled: a handler that
    // throws loses none of the others, and none is handled twice.
    while (partial.size() >= sizeof(input_event)) {
      input_event event;
      std::memcpy(&event, partial.data(), sizeof event);
      partial.erase(partial.begin(), partial.begin() + sizeof event);
      if (event.type == EV_SYN && event.code == SYN_DROPPED) {
        // What was lost cannot be asked of a pipe: every switch counts as up.
        dropping = true;
        decoder.releaseAll(detail::stampMs(event));
      } else if (event.type == EV_SYN && event.code == SYN_REPORT) {
        dropping = false;
      } else if (!dropping) {
        decoder.handle(event);
      }
    }
    return more;
  }

  bool hungUp() const {
    pollfd p{.fd = device.fd, .events = POLLIN, .revents = 0};
    return ::poll(&p, 1, 0) == 1 && (p.revents & (POLLHUP | POLLERR)) != 0;
  }

  // Still the file at its path? A pipe removed, or a device node made again,
  // is another file.
  bool replaced() const {
    struct stat st {};
    return ::stat(path.c_str(), &st) != 0 || st.st_dev != device.dev || st.st_ino != device.ino;
  }
};

DeviceSwitch::DeviceSwitch(DeviceSwitchConfig config, SwitchHandler handler, Reporter report, Watch watch) {
  if (config.device.empty()) throw std::invalid_argument("no switch device given");
  if (config.retryMs < 1 || config.retryMs > 60000)
    throw std::invalid_argument("retry time " + std::to_string(config.retryMs) + " ms is out of range (1 to 60000)");
  requireCodes(config.selectCodes);
  requireCodes(config.moveCodes);
  for (const AxisSwitch& axis : config.axes)
    if (axis.code < 0 || axis.code > ABS_MAX || axis.hysteresis < 0)
      throw std::invalid_argument("axis " + std::to_string(axis.code) + ": not an axis, or a negative hysteresis");
  impl_ = std::make_unique<Impl>(std::move(config), std::move(handler), std::move(report), std::move(watch));
  impl_->open();
}

DeviceSwitch::~DeviceSwitch() { impl_->close(); }

int DeviceSwitch::fd() const { return impl_->device.fd; }

std::string DeviceSwitch::path() const { return impl_->device.fd >= 0 ? impl_->path : std::string(); }

bool DeviceSwitch::read() {
  if (impl_->device.fd < 0) return false;
  return impl_->device.evdev ? impl_->readEvdev() : impl_->readPipe();
}

void DeviceSwitch::check() {
  if (impl_->device.fd < 0) return impl_->open();
  if (impl_->replaced()) {
    impl_->gone();
    impl_->open();
  }
}

}  // namespace halmoret::hostkit
