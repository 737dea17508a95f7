#include "refhost/device_switch.h"

#include <fcntl.h>
#include <grp.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>

#include "refhost/host_error.h"

namespace halmoret::refhost {

namespace {

namespace fs = std::filesystem;

// The device's name, or "" when it is no input device (a pipe, say).
std::string deviceName(int fd) {
  char name[256] = {};
  if (::ioctl(fd, EVIOCGNAME(sizeof name - 1), name) < 0) return {};
  return name;
}

std::string groupOf(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return {};
  const group* g = ::getgrgid(st.st_gid);
  return g ? g->gr_name : std::to_string(st.st_gid);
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
        throw HostError("unknown key or button \"" + item + "\" (a name such as KEY_SPACE or BTN_LEFT, or a number)");
    }
    codes.push_back(code);
    from = comma + 1;
  }
  return codes;
}

struct DeviceSwitch::Impl {
  DeviceSwitchConfig config;
  Handler handler;
  Reporter report;
  int fd = -1;
  std::string path;  // of the device open
  std::unique_ptr<QSocketNotifier> notifier;
  QTimer retry;
  std::string lastProblem;  // said once, until things change
  bool lost = false;        // it was open and went away
  bool characterDevice = false;
  std::vector<char> partial;

  void say(const std::string& line) {
    if (line == lastProblem) return;
    lastProblem = line;
    report(line);
  }

  std::optional<std::string> findByName() {
    std::vector<std::string> seen;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator("/dev/input", error)) {
      const std::string candidate = entry.path().string();
      if (!entry.path().filename().string().starts_with("event")) continue;
      const int probe = ::open(candidate.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
      if (probe < 0) continue;
      const std::string name = deviceName(probe);
      ::close(probe);
      if (name == config.device) return candidate;
      seen.push_back(name);
    }
    if (lost) return std::nullopt;  // its going away was said
    std::string known;
    for (const std::string& n : seen) known += (known.empty() ? "" : ", ") + n;
    say("switch device: no input device is named \"" + config.device + "\"" +
        (known.empty() ? " (none can be read here)" : " (there are: " + known + ")"));
    return std::nullopt;
  }

  void open() {
    std::string candidate = config.device;
    if (!candidate.starts_with("/")) {
      std::optional<std::string> found = findByName();
      if (!found) return retry.start(config.retryMs);
      candidate = *found;
    }
    const int opened = ::open(candidate.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (opened < 0) {
      const int error = errno;
      if (error == EACCES || error == EPERM)
        say("switch device " + candidate + ": permission denied; it belongs to the group \"" + groupOf(candidate) +
            "\": add the user to it (adduser USER " + groupOf(candidate) + ") and log in again");
      else if (!lost)
        say("switch device " + candidate + ": " + std::strerror(error));
      return retry.start(config.retryMs);
    }
    fd = opened;
    path = candidate;
    struct stat st {};
    characterDevice = ::fstat(fd, &st) == 0 && S_ISCHR(st.st_mode);
    if (config.grab && ::ioctl(fd, EVIOCGRAB, 1) < 0)
      say("switch device " + path + ": cannot grab it (" + std::strerror(errno) + "); other programs see its presses too");
    partial.clear();
    notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { read(); });
    if (characterDevice) back();
  }

  void back() {
    if (lost) report("switch device " + path + " is back");
    lost = false;
    lastProblem.clear();
  }

  void close() {
    notifier.reset();
    if (fd >= 0) ::close(fd);
    fd = -1;
  }

  void gone() {
    close();
    if (!lost) report("switch device " + path + " went away; it is picked up again when it comes back");
    lost = true;
    lastProblem.clear();
    retry.start(config.retryMs);
  }

  void read() {
    char buffer[64 * sizeof(input_event)];
    for (;;) {
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
      if (n <= 0) return gone();  // unplugged (ENODEV), or the pipe's writer left
      if (!characterDevice) back();
      partial.insert(partial.end(), buffer, buffer + n);
      std::size_t used = 0;
      for (; used + sizeof(input_event) <= partial.size(); used += sizeof(input_event)) {
        input_event event;
        std::memcpy(&event, partial.data() + used, sizeof event);
        handle(event);
        if (fd < 0) return;
      }
      partial.erase(partial.begin(), partial.begin() + static_cast<std::ptrdiff_t>(used));
    }
  }

  void handle(const input_event& event) {
    if (event.type != EV_KEY || event.value == 2) return;  // 2: the key's auto-repeat
    const auto has = [&](const std::vector<int>& codes) {
      return std::find(codes.begin(), codes.end(), event.code) != codes.end();
    };
    const bool select = has(config.selectCodes);
    if (!select && !has(config.moveCodes)) return;
    const std::uint64_t ms = static_cast<std::uint64_t>(event.input_event_sec) * 1000 + event.input_event_usec / 1000;
    handler(select ? hostkit::SwitchRole::Select : hostkit::SwitchRole::Move, event.value == 1, ms);
  }
};

DeviceSwitch::DeviceSwitch(DeviceSwitchConfig config, Handler handler, Reporter report)
    : impl_(std::make_unique<Impl>()) {
  impl_->config = std::move(config);
  impl_->handler = std::move(handler);
  impl_->report = std::move(report);
  impl_->retry.setSingleShot(true);
  QObject::connect(&impl_->retry, &QTimer::timeout, [d = impl_.get()] { d->open(); });
  impl_->open();
}

DeviceSwitch::~DeviceSwitch() { impl_->close(); }

}  // namespace halmoret::refhost
