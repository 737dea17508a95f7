// A switch device's event stream comes from a device or a pipe anyone with
// access writes: any bytes, read through the device switch's own reading
// (as a pipe of records, or as an evdev device through libevdev, with its
// resynchronisation) into the event clock and the scanner, must give
// switch events that pair up (never an up without its down) and leave no
// switch held once the device is gone, with times no later than the host's.

#include <fcntl.h>
#include <linux/input.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include <halmoret/hostkit/device_switch.h>
#include <halmoret/hostkit/event_clock.h>
#include <halmoret/hostkit/scanner.h>
#include "../hostkit/fake_evdev.h"
#include "fuzz_check.h"
#include "fuzz_input.h"

namespace {

using namespace halmoret;
using fuzzing::violated;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzzing::Bytes input(data, size);
  const std::uint8_t mode = input.byte();
  hostkit::DeviceSwitchConfig config;
  config.selectCodes = {KEY_SPACE, BTN_LEFT};
  config.moveCodes = {KEY_TAB};
  config.axes = {{.code = ABS_X,
                  .role = hostkit::SwitchRole::Move,
                  .threshold = static_cast<std::int16_t>(input.bytes(2)),
                  .hysteresis = static_cast<int>(input.byte()),
                  .below = (mode & 2) != 0},
                 {.code = ABS_PRESSURE, .role = hostkit::SwitchRole::Select, .threshold = -static_cast<int>(input.byte()),
                  .hysteresis = 0, .below = true}};
  const std::uint8_t held = input.byte();  // keys the "kernel" holds when asked after dropped events

  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return 0;
  ::fcntl(ends[1], F_SETFL, O_NONBLOCK);
  config.device = "/proc/self/fd/" + std::to_string(ends[0]);
  if (mode & 1) {
    testing::FakeEvdev device{.keys = {KEY_SPACE, BTN_LEFT, KEY_TAB},
                              .axes = {{ABS_X, {.minimum = -32768, .maximum = 32767}},
                                       {ABS_PRESSURE, {.minimum = -255, .maximum = 255}}}};
    if (held & 1) device.held.insert(KEY_SPACE);
    if (held & 2) device.held.insert(KEY_TAB);
    testing::fakeEvdev(config.device, device);
  }
  std::string stream;
  while (!input.empty()) stream.push_back(static_cast<char>(input.byte()));
  // A pipe holds 64 KiB; the fuzzer's inputs are shorter.
  if (!stream.empty() && ::write(ends[1], stream.data(), stream.size()) < 0) violated("the pipe refused the stream");
  ::close(ends[1]);

  hostkit::Scanner scanner({});
  hostkit::EventClock clock;
  hostkit::Millis now = 1000;
  scanner.start(now);
  std::map<hostkit::SwitchRole, int> down;
  {
    hostkit::DeviceSwitch device(
        config,
        [&](const hostkit::SwitchEvent& e) {
          int& count = down[e.role];
          count += e.down ? 1 : -1;
          if (count < 0) violated("a switch up that was never down");
          const hostkit::Millis at = clock.toHost(e.stampMs, now);
          if (at > now) violated("a switch event later than the host's time");
          if (e.down) scanner.switchDown(e.role, at, now);
          else scanner.switchUp(e.role, at, now);
        },
        [](const std::string&) {});
    if (device.fd() < 0) violated("the pipe was not opened");
    // Each read handles a bounded batch; the stream ends, so the reading does.
    for (std::size_t turns = 0; device.fd() >= 0; ++turns) {
      if (turns > stream.size() / sizeof(input_event) + 4) violated("the reading never reached the stream's end");
      device.read();
      now += 7;
      scanner.advance(now);
    }
  }
  ::close(ends[0]);
  testing::forgetFakeEvdevs();
  for (const auto& [role, count] : down)
    if (count != 0) violated("a switch left held after its device went away");
  return 0;
}
