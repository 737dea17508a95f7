// The host kit's device switch on Qt's event loop, fed through FIFOs:
// a device that floods leaves the loop its turn between batches, and a FIFO
// removed and made again while the host waits is read again.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QTimer>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <stdexcept>
#include <thread>
#include <vector>

#include <halmoret/forms/application.h>
#include <halmoret/hostkit/device_switch_loop.h>

namespace halmoret::hostkit {
namespace {

namespace fs = std::filesystem;

// Feeds raw input_event records through a named pipe to a LoopDeviceSwitch and checks what its two
// callbacks collect. The fixture makes a fresh directory and FIFO for a test, and open() ties the
// device to heard_, handlerWork_ and said_, so a device must not outlive the fixture. The tests
// turn the Qt loop themselves through runUntil, which runs it in slices of 5 ms and asks the
// condition once more after the deadline.
bool runUntil(const std::function<bool()>& done, int ms = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < deadline) forms::runEventLoop(5);
  return done();
}

// The moment is split as the kernel's record wants it: 1500 ms becomes 1 s and 500000 µs. Value 1
// is a key going down, 0 a key coming up.
input_event press(int value, long ms) {
  input_event e{};
  e.input_event_sec = ms / 1000;
  e.input_event_usec = (ms % 1000) * 1000;
  e.type = EV_KEY;
  e.code = KEY_SPACE;
  e.value = value;
  return e;
}

class LoopDeviceSwitchTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "hm-hostdev-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    fifo_ = dir_ / "event0";
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  }
  void TearDown() override { fs::remove_all(dir_); }

  std::unique_ptr<LoopDeviceSwitch> open(const std::string& device) {
    DeviceSwitchConfig config;
    config.device = device;
    config.selectCodes = {KEY_SPACE};
    config.retryMs = 10;
    return std::make_unique<LoopDeviceSwitch>(
        config,
        [this](const SwitchEvent&) {
          ++heard_;
          if (handlerWork_.count() > 0) std::this_thread::sleep_for(handlerWork_);
        },
        [this](const std::string& line) { said_.push_back(line); });
  }

  fs::path dir_, fifo_;
  std::atomic<int> heard_ = 0;
  std::chrono::microseconds handlerWork_{0};
  std::vector<std::string> said_;
};

TEST_F(LoopDeviceSwitchTest, TheEventLoopHasItsTurnWhileADeviceFloods) {
  // On Linux O_RDWR opens a FIFO that has no reader yet, where a non-blocking O_WRONLY would fail.
  // O_NONBLOCK keeps the flood thread from sleeping inside write(), so it can notice stop.
  const int writer = ::open(fifo_.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
  // Each press costs the host some work (a scan step, a repaint): the
  // writer stays ahead of the reader.
  handlerWork_ = std::chrono::microseconds(50);
  auto device = open(fifo_.string());
  constexpr int Flood = 20000;
  std::atomic<bool> stop = false;
  std::thread flood([&] {
    std::vector<input_event> chunk;
    for (int i = 0; i < Flood; ++i) chunk.push_back(press((i + 1) % 2, 1000 + i));
    const char* from = reinterpret_cast<const char*>(chunk.data());
    std::size_t left = chunk.size() * sizeof(input_event);
    while (left > 0 && !stop) {
      const ssize_t n = ::write(writer, from, std::min<std::size_t>(left, 256 * sizeof(input_event)));
      if (n > 0) from += n, left -= static_cast<std::size_t>(n);
      else ::usleep(500);  // the pipe is full
    }
  });
  ASSERT_TRUE(runUntil([&] { return heard_ > 0; })) << "nothing read";
  int heardWhenTheTimerCame = -1;
  // Armed only once the flood is being read, so the count it stores tells how many events were
  // handled before the loop got to a timer already due.
  QTimer::singleShot(0, [&] { heardWhenTheTimerCame = heard_; });
  const bool answered = runUntil([&] { return heardWhenTheTimerCame >= 0; }, 30000);
  // Nobody turns the loop from here on, so a full pipe is no longer drained; joining before stop
  // is set could wait for ever.
  stop = true;
  flood.join();
  ::close(writer);
  ASSERT_TRUE(answered) << "the event loop never came round";
  EXPECT_LT(heardWhenTheTimerCame, Flood / 2) << "the loop came round only once the flood was over";
}

TEST_F(LoopDeviceSwitchTest, AFifoRemovedAndMadeAgainWhileTheHostWaitsIsReadAgain) {
  auto device = open(fifo_.string());
  forms::runEventLoop(30);
  fs::remove(fifo_);
  ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  // Kept open until the press is heard, because a FIFO drops its unread bytes once no end is open.
  const int writer = ::open(fifo_.c_str(), O_RDWR | O_CLOEXEC);
  const input_event down = press(1, 5000);
  ASSERT_EQ(::write(writer, &down, sizeof down), static_cast<ssize_t>(sizeof down));
  EXPECT_TRUE(runUntil([&] { return heard_ == 1; })) << "the new FIFO was never read";
  ::close(writer);
}

TEST_F(LoopDeviceSwitchTest, WhatIsNoInputDeviceIsSaidAndABadConfigurationIsRefused) {
  auto zero = open("/dev/zero");
  forms::runEventLoop(50);
  // 50 ms leave room for several retries at 10 ms, so a single line also shows that the message is
  // not repeated.
  ASSERT_EQ(said_.size(), 1u);
  EXPECT_TRUE(said_[0].starts_with("switch device /dev/zero: not an input device")) << said_[0];
  EXPECT_THROW(open(""), std::invalid_argument);
  EXPECT_THROW(keyCodes("768"), std::invalid_argument);
}

}  // namespace
}  // namespace halmoret::hostkit
