// A switch read from an input device, fed input_event records through a
// FIFO as the kernel would write them: which presses reach the scanner, with
// their own times, and what is said when the device is missing, goes away or
// comes back.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>

#include <halmoret/forms/application.h>
#include "refhost/device_switch.h"
#include "refhost/host_error.h"

namespace halmoret::refhost {
namespace {

namespace fs = std::filesystem;

// Checks `done` between 5 ms turns of the event loop. Running out of time is not a failure here:
// the function just returns, and the expectation after it has to notice.
void runUntil(const std::function<bool()>& done, int ms = 5000) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!done() && std::chrono::steady_clock::now() < deadline) forms::runEventLoop(5);
}

// Splits the time into whole seconds and microseconds: 101250 ms becomes 101 s and 250000 us.
input_event key(int code, int value, long ms) {
  input_event e{};
  e.input_event_sec = ms / 1000;
  e.input_event_usec = (ms % 1000) * 1000;
  e.type = EV_KEY;
  e.code = static_cast<std::uint16_t>(code);
  e.value = value;
  return e;
}

// Borrows key() for the time fields only, then replaces the type; code and value stay 0, which is
// a SYN_REPORT.
input_event sync(long ms) {
  input_event e = key(0, 0, ms);
  e.type = EV_SYN;
  return e;
}

class DeviceSwitchTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the chosen name over the X's, so it needs a mutable string and not a
    // temporary's c_str().
    std::string pattern = (fs::temp_directory_path() / "hm-dev-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    fifo_ = dir_ / "event0";
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  }
  void TearDown() override {
    if (writer_ >= 0) ::close(writer_);
    fs::remove_all(dir_);
  }
  // On Linux, opening a FIFO for reading and writing returns at once, while a write-only open
  // would wait for a reader. Holding a read end as well keeps write() from failing when the device
  // is not open on the other side.
  void plugIn() { writer_ = ::open(fifo_.c_str(), O_RDWR | O_CLOEXEC); }
  // Once the last writer has closed, a reader of the FIFO gets end of file. The FIFO itself stays
  // in the directory.
  void unplug() {
    ::close(writer_);
    // Keeps TearDown from closing the same descriptor number a second time.
    writer_ = -1;
  }
  void write(const void* data, std::size_t size) { ASSERT_EQ(::write(writer_, data, size), static_cast<ssize_t>(size)); }
  void write(const input_event& e) { write(&e, sizeof e); }

  // Retries come every 10 ms so that the tests' short waits cover several of them. The callbacks
  // hold `this` and append to heard_ and said_, so the returned switch must be gone before the
  // fixture is; the tests keep it in a local variable.
  std::unique_ptr<DeviceSwitch> open(const std::string& device) {
    DeviceSwitchConfig config{.device = device,
                              .selectCodes = keyCodes(DefaultSelectCodes),
                              .moveCodes = keyCodes(DefaultMoveCodes),
                              .grab = false,
                              .retryMs = 10};
    return std::make_unique<DeviceSwitch>(
        config,
        [this](hostkit::SwitchRole role, bool down, std::uint64_t ms) {
          heard_.push_back(std::string(role == hostkit::SwitchRole::Select ? "select" : "move") +
                           (down ? " down " : " up ") + std::to_string(ms));
        },
        [this](const std::string& line) { said_.push_back(line); });
  }

  fs::path dir_, fifo_;
  int writer_ = -1;
  std::vector<std::string> heard_, said_;
};

TEST_F(DeviceSwitchTest, PressesOfTheChosenCodesArriveWithTheirOwnTimesAndRepeatsDoNot) {
  // The writer is opened before the switch, so the device is already present when the switch first
  // looks for it.
  plugIn();
  auto device = open(fifo_.string());
  write(key(KEY_A, 1, 100000));  // a key that is not the switch
  write(key(KEY_SPACE, 1, 100005));
  write(sync(100005));
  write(key(KEY_SPACE, 2, 100600));  // the key's auto-repeat
  // A record split across two writes, as a read may find it.
  const input_event up = key(KEY_SPACE, 0, 101250);
  // The first 10 bytes are less than one input_event, so the reader has to keep them until the
  // rest arrives.
  write(&up, 10);
  // Gives the switch a turn with only the partial record in the FIFO; without it both parts could
  // be read together.
  forms::runEventLoop(20);
  write(reinterpret_cast<const char*>(&up) + 10, sizeof up - 10);
  write(key(BTN_RIGHT, 1, 102000));
  write(key(BTN_LEFT, 1, 103000));
  // A FIFO keeps its order, so by the time the fourth expected event is heard, a wrongly reported
  // KEY_A or auto-repeat would already be in the list and break the comparison.
  runUntil([&] { return heard_.size() >= 4; });
  EXPECT_EQ(heard_, (std::vector<std::string>{"select down 100005", "select up 101250", "move down 102000",
                                              "select down 103000"}));
  EXPECT_EQ(said_, std::vector<std::string>{});
}

TEST_F(DeviceSwitchTest, AnUnpluggedDeviceIsSaidOnceAndPickedUpAgain) {
  plugIn();
  auto device = open(fifo_.string());
  write(key(KEY_ENTER, 1, 5000));
  runUntil([&] { return heard_.size() == 1; });
  unplug();
  runUntil([&] { return !said_.empty(); });
  // At 10 ms a retry this leaves room for about twenty. The FIFO's path still exists all that
  // time, yet that alone must not count as the device being back.
  forms::runEventLoop(200);  // many retries meanwhile
  EXPECT_EQ(said_, std::vector<std::string>{"switch device " + fifo_.string() +
                                            " went away; it is picked up again when it comes back"});
  plugIn();
  // Only the release is sent after the return; it is reported although its press came before the
  // device went away.
  write(key(KEY_ENTER, 0, 9000));
  runUntil([&] { return heard_.size() == 2; });
  EXPECT_EQ(heard_.back(), "select up 9000");
  EXPECT_EQ(said_.back(), "switch device " + fifo_.string() + " is back");
  EXPECT_EQ(said_.size(), 2u);
}

TEST_F(DeviceSwitchTest, ADeviceThatCannotBeFoundIsSaidOnce) {
  const struct {
    std::string device;
    std::string line;
  } rows[] = {
      {"/nonexistent/event7", "switch device /nonexistent/event7: No such file or directory"},
      {"No Such Switch Interface", "switch device: no input device is named \"No Such Switch Interface\""},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.device);
    // The rows share the fixture's list, so the line from the row before has to go first.
    said_.clear();
    auto device = open(row.device);
    forms::runEventLoop(100);  // several retries
    ASSERT_EQ(said_.size(), 1u);
    // Only the beginning is compared; what follows it in the line is left open.
    EXPECT_TRUE(said_[0].starts_with(row.line)) << said_[0];
  }
}

TEST_F(DeviceSwitchTest, WithoutPermissionTheGroupToJoinIsNamed) {
  if (::geteuid() == 0) GTEST_SKIP() << "runs as root, for whom file permissions are not checked";
  const fs::path locked = dir_ / "event1";
  ::close(::open(locked.c_str(), O_CREAT | O_WRONLY, 0000));
  // The event loop is not run before the check, so the line has to be said while the switch is
  // being constructed.
  auto device = open(locked.string());
  ASSERT_EQ(said_.size(), 1u);
  EXPECT_TRUE(said_[0].find(": permission denied; it belongs to the group \"") != std::string::npos) << said_[0];
}

// Names and plain numbers may be mixed in one list. A trailing comma leaves an empty entry, which
// is refused like an unknown name.
TEST(DeviceSwitchCodes, NamesAndNumbersAreReadAndABadOneIsNamed) {
  EXPECT_EQ(keyCodes("KEY_SPACE,BTN_LEFT,28"), (std::vector<int>{KEY_SPACE, BTN_LEFT, 28}));
  EXPECT_THROW(keyCodes("KEY_SPACEBAR"), HostError);
  EXPECT_THROW(keyCodes("KEY_SPACE,"), HostError);
}

// A virtual switch interface made through /dev/uinput, found by its name as
// a user would name it.
TEST(DeviceSwitchUinput, AVirtualSwitchInterfaceFoundByItsNameSelectsAndItsRemovalIsSaid) {
  if (!fs::exists("/dev/uinput")) GTEST_SKIP() << "this kernel has no /dev/uinput to make a virtual device with";
  const char* name = "Halmoret test switch interface";
  libevdev* description = libevdev_new();
  libevdev_set_name(description, name);
  libevdev_enable_event_type(description, EV_KEY);
  libevdev_enable_event_code(description, EV_KEY, KEY_SPACE, nullptr);
  libevdev_uinput* uinput = nullptr;
  // The call returns a negative errno on failure, hence -error in the skip message; at that point
  // only the description needs freeing.
  if (const int error = libevdev_uinput_create_from_device(description, LIBEVDEV_UINPUT_OPEN_MANAGED, &uinput);
      error != 0) {
    libevdev_free(description);
    GTEST_SKIP() << "cannot make a virtual device through /dev/uinput: " << std::strerror(-error);
  }
  std::vector<std::string> heard, said;
  // The callbacks refer to `heard` and `said`, which are declared first so that they outlive the
  // switch.
  DeviceSwitch device({.device = name, .selectCodes = {KEY_SPACE}, .moveCodes = {}, .grab = false, .retryMs = 20},
                      [&](hostkit::SwitchRole, bool down, std::uint64_t) { heard.push_back(down ? "down" : "up"); },
                      [&](const std::string& line) { said.push_back(line); });
  // The device node appears (and becomes readable) a moment after it is made.
  runUntil([&] {
    // The press is repeated every round because events written before the switch has opened the
    // node are lost to it. Each round also releases the key, since the kernel drops a press of a
    // key that is already down.
    libevdev_uinput_write_event(uinput, EV_KEY, KEY_SPACE, 1);
    libevdev_uinput_write_event(uinput, EV_SYN, SYN_REPORT, 0);
    libevdev_uinput_write_event(uinput, EV_KEY, KEY_SPACE, 0);
    libevdev_uinput_write_event(uinput, EV_SYN, SYN_REPORT, 0);
    forms::runEventLoop(20);
    return !heard.empty();
  });
  ASSERT_GE(heard.size(), 2u) << (said.empty() ? std::string("nothing said") : said.back());
  EXPECT_EQ(heard[0], "down");
  EXPECT_EQ(heard[1], "up");
  // Destroying the virtual device removes its node, which is the unplugging the wait below looks
  // for.
  libevdev_uinput_destroy(uinput);
  libevdev_free(description);
  runUntil([&] { return !said.empty() && said.back().find("went away") != std::string::npos; });
  EXPECT_NE(said.back().find("went away"), std::string::npos);
}

}  // namespace
}  // namespace halmoret::refhost
