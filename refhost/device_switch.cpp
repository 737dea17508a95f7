#include "refhost/device_switch.h"

#include <QSocketNotifier>
#include <QTimer>
#include <stdexcept>

#include "refhost/host_error.h"

namespace halmoret::refhost {

std::vector<int> keyCodes(const std::string& list) {
  try {
    return hostkit::keyCodes(list);
  } catch (const std::invalid_argument& bad) {
    throw HostError(bad.what());
  }
}

struct DeviceSwitch::Impl {
  std::unique_ptr<QSocketNotifier> notifier;
  QTimer check;
  // After a full batch the rest waits for the next turn of the event loop,
  // behind what the window has to do.
  QTimer more;
  std::unique_ptr<hostkit::DeviceSwitch> device;

  void watch(int fd) {
    notifier.reset();
    more.stop();
    if (fd < 0) return;
    notifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(notifier.get(), &QSocketNotifier::activated, [this] { read(); });
  }

  void read() {
    if (!device->read()) {
      if (notifier) notifier->setEnabled(true);
      return;
    }
    // Posted behind the events already queued (a repaint, a key): a
    // zero-time timer, with the notifier quiet meanwhile.
    if (notifier) notifier->setEnabled(false);
    more.start(0);
  }
};

DeviceSwitch::DeviceSwitch(DeviceSwitchConfig config, Handler handler, Reporter report)
    : impl_(std::make_unique<Impl>()) {
  const int retryMs = config.retryMs;
  impl_->more.setSingleShot(true);
  QObject::connect(&impl_->more, &QTimer::timeout, [d = impl_.get()] { d->read(); });
  QObject::connect(&impl_->check, &QTimer::timeout, [d = impl_.get()] { d->device->check(); });
  try {
    impl_->device = std::make_unique<hostkit::DeviceSwitch>(
        std::move(config),
        [handler = std::move(handler)](const hostkit::SwitchEvent& e) { handler(e.role, e.down, e.stampMs); },
        std::move(report), [d = impl_.get()](int fd) { d->watch(fd); });
  } catch (const std::invalid_argument& bad) {
    throw HostError(std::string("switch device: ") + bad.what());
  }
  impl_->check.start(retryMs);
}

DeviceSwitch::~DeviceSwitch() {
  impl_->check.stop();
  impl_->device.reset();
  impl_->notifier.reset();
}

}  // namespace halmoret::refhost
