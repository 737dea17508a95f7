#include <halmoret/hostkit/device_switch_loop.h>

#include <QSocketNotifier>
#include <QTimer>

namespace halmoret::hostkit {

struct HALMORET_HOSTKIT_NO_EXPORT LoopDeviceSwitch::Impl {
  std::unique_ptr<QSocketNotifier> notifier;
  QTimer check;
  // After a full batch the rest waits for the next turn of the event loop,
  // behind what the windows have to do.
  QTimer more;
  std::unique_ptr<DeviceSwitch> device;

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

LoopDeviceSwitch::LoopDeviceSwitch(DeviceSwitchConfig config, SwitchHandler handler, DeviceSwitch::Reporter report)
    : impl_(std::make_unique<Impl>()) {
  const int retryMs = config.retryMs;
  impl_->more.setSingleShot(true);
  QObject::connect(&impl_->more, &QTimer::timeout, [d = impl_.get()] { d->read(); });
  QObject::connect(&impl_->check, &QTimer::timeout, [d = impl_.get()] { d->device->check(); });
  impl_->device = std::make_unique<DeviceSwitch>(std::move(config), std::move(handler), std::move(report),
                                                 [d = impl_.get()](int fd) { d->watch(fd); });
  impl_->check.start(retryMs);
}

LoopDeviceSwitch::~LoopDeviceSwitch() {
  impl_->check.stop();
  impl_->device.reset();
  impl_->notifier.reset();
}

}  // namespace halmoret::hostkit
