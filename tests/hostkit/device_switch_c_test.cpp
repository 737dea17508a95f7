// The device switch through its C face, as a C host drives it: a FIFO of
// input_event records read through the descriptor it gives, the sizes of
// the size-first structures, bad arguments, and another thread.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <halmoret/automation/halmoret_c.h>
#include <halmoret/hostkit/device_switch_c.h>
#include <halmoret/hostkit/scanner_c.h>

namespace {

namespace fs = std::filesystem;

// What the two callbacks were told, as text in order of arrival. The fixture passes its address as
// the context, so it has to outlive the open device.
struct Heard {
  std::vector<std::string> switches, lines;
};

// Turns an event into one string to compare, such as "select down 3250". A role other than
// HALMORET_SWITCH_SELECT is written as "move".
void onSwitch(void* context, int32_t role, int32_t down, uint64_t stamp) {
  static_cast<Heard*>(context)->switches.push_back(std::string(role == HALMORET_SWITCH_SELECT ? "select" : "move") +
                                                   (down ? " down " : " up ") + std::to_string(stamp));
}
void onReport(void* context, const char* line) { static_cast<Heard*>(context)->lines.push_back(line); }

// Gives each test a temporary directory with a FIFO standing in for the device node, and a valid
// configuration that a test can extend or spoil. The configuration points into `fifo_` and
// `heard_`, so neither may be replaced while it is in use.
class DeviceSwitchC : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "hm-cdev-XXXXXX").string();
    // mkdtemp writes the final name over the X's, so it needs the string's own writable buffer.
    dir_ = ::mkdtemp(pattern.data());
    fifo_ = (dir_ / "event0").string();
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
    // Set before asking for the defaults, because that call checks the size it is given and
    // refuses one that ends inside a member.
    config_.size = sizeof config_;
    ASSERT_EQ(halmoret_device_switch_config_default(&config_), 0);
    config_.device = fifo_.c_str();
    config_.on_switch = onSwitch;
    config_.on_report = onReport;
    config_.context = &heard_;
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
  std::string fifo_;
  halmoret_device_switch_config config_{};
  Heard heard_;
};

TEST_F(DeviceSwitchC, AHostWaitsOnTheDescriptorAndReadsTheSwitch) {
  // On Linux, opening a FIFO for reading and writing doesn't wait for a reader; a write-only open
  // would block here, as the device is opened later.
  const int writer = ::open(fifo_.c_str(), O_RDWR | O_CLOEXEC);
  const int32_t select[] = {KEY_SPACE};
  // With a threshold of 50 and `below` 0, the pressure of 60 written further down counts as a
  // press and is heard as "move down".
  const halmoret_axis_switch puff = {.code = ABS_PRESSURE, .role = HALMORET_SWITCH_MOVE, .threshold = 50,
                                     .hysteresis = 5, .below = 0};
  config_.select_codes = select;
  config_.select_count = 1;
  config_.axes = &puff;
  config_.axis_count = 1;
  halmoret_device_switch* device = nullptr;
  ASSERT_EQ(halmoret_device_switch_open(&config_, &device), 0) << halmoret_error_text();
  input_event events[3] = {};
  // Stamps come out in milliseconds: 3 s and 250000 µs give 3 * 1000 + 250 = 3250.
  events[0] = {.time = {.tv_sec = 3, .tv_usec = 250000}, .type = EV_KEY, .code = KEY_SPACE, .value = 1};
  events[1] = {.time = {.tv_sec = 3, .tv_usec = 400000}, .type = EV_ABS, .code = ABS_PRESSURE, .value = 60};
  events[2] = {.time = {.tv_sec = 3, .tv_usec = 500000}, .type = EV_KEY, .code = KEY_ENTER, .value = 1};  // not chosen
  ASSERT_EQ(::write(writer, events, sizeof events), static_cast<ssize_t>(sizeof events));
  // `more` starts at 1, so the 0 expected later must have come from the read.
  int32_t fd = -1, more = 1;
  ASSERT_EQ(halmoret_device_switch_fd(device, &fd), 0);
  pollfd p{.fd = fd, .events = POLLIN, .revents = 0};
  ASSERT_EQ(::poll(&p, 1, 5000), 1);
  // One read takes the whole batch of three events; the key that wasn't chosen leaves no entry.
  ASSERT_EQ(halmoret_device_switch_read(device, &more), 0);
  EXPECT_EQ(more, 0);
  EXPECT_EQ(heard_.switches, (std::vector<std::string>{"select down 3250", "move down 3400"}));
  ::close(writer);
  // The writer is closed and nothing is left to read, so poll wakes for the hang-up, which it
  // reports even though only POLLIN was asked for.
  ASSERT_EQ(::poll(&p, 1, 5000), 1);
  ASSERT_EQ(halmoret_device_switch_read(device, &more), 0);
  // After the loss the descriptor is -1, so a host has to ask for it again after a read instead of
  // keeping the old one.
  ASSERT_EQ(halmoret_device_switch_fd(device, &fd), 0);
  EXPECT_EQ(fd, -1);
  // The loss is told once, through the report callback, while the read itself still returns 0.
  ASSERT_EQ(heard_.lines.size(), 1u);
  EXPECT_NE(heard_.lines[0].find("went away"), std::string::npos);
  EXPECT_EQ(halmoret_device_switch_check(device), 0);
  halmoret_device_switch_close(device);
}

TEST_F(DeviceSwitchC, SizesThatEndInsideAMemberAndBadArgumentsAreRefusedWithFive) {
  // A non-null value that is never followed: it shows that a refused open sets the caller's
  // pointer to null.
  halmoret_device_switch* device = reinterpret_cast<halmoret_device_switch*>(1);
  halmoret_device_switch_config cut = config_;
  // Ends 4 bytes into a pointer, which is halfway where pointers have 8 bytes.
  cut.size = offsetof(halmoret_device_switch_config, context) + 4;
  EXPECT_EQ(halmoret_device_switch_open(&cut, &device), 5);
  EXPECT_EQ(device, nullptr);
  EXPECT_EQ(halmoret_device_switch_config_default(&cut), 5);
  const int32_t tooHigh[] = {KEY_MAX + 1};
  // Each bad configuration starts as a fresh copy of the valid one, so a refusal can only come
  // from what was changed in it.
  halmoret_device_switch_config bad = config_;
  bad.select_codes = tooHigh;
  bad.select_count = 1;
  EXPECT_EQ(halmoret_device_switch_open(&bad, &device), 5);
  EXPECT_STREQ(halmoret_error_text(), "halmoret_device_switch_open: key code 768 is not one (0 to 767)");
  bad = config_;
  bad.select_codes = nullptr;
  EXPECT_EQ(halmoret_device_switch_open(&bad, &device), 5);
  bad = config_;
  bad.device = "";
  EXPECT_EQ(halmoret_device_switch_open(&bad, &device), 5);
  bad = config_;
  bad.on_switch = nullptr;
  EXPECT_EQ(halmoret_device_switch_open(&bad, &device), 5);
  const halmoret_axis_switch sideways = {.code = ABS_X, .role = 7, .threshold = 0, .hysteresis = 0, .below = 0};
  bad = config_;
  bad.axes = &sideways;
  bad.axis_count = 1;
  EXPECT_EQ(halmoret_device_switch_open(&bad, &device), 5);
  EXPECT_EQ(halmoret_device_switch_fd(nullptr, nullptr), 5);
  EXPECT_EQ(halmoret_device_switch_read(nullptr, nullptr), 5);

  halmoret_found_switch found{};
  found.size = offsetof(halmoret_found_switch, value) + 2;
  EXPECT_EQ(halmoret_find_pressed_switch(10, dir_.c_str(), &found), 5);
  found.size = sizeof found;
  // Running out of time is no error: the call returns 0 and the type stays 0, which is how a
  // caller tells that nothing was found.
  EXPECT_EQ(halmoret_find_pressed_switch(50, dir_.c_str(), &found), 0);  // nobody presses
  EXPECT_EQ(found.type, 0);

  int32_t code = 0;
  EXPECT_EQ(halmoret_key_code("BTN_LEFT", &code), 0);
  EXPECT_EQ(code, BTN_LEFT);
  // A decimal number is taken as well as a name, up to the same limit of 767 as in the
  // configuration. A list is refused: one call gives one code.
  EXPECT_EQ(halmoret_key_code("767", &code), 0);
  EXPECT_EQ(halmoret_key_code("768", &code), 5);
  EXPECT_EQ(halmoret_key_code("KEY_SPACE,KEY_TAB", &code), 5);
}

TEST_F(DeviceSwitchC, AnotherThreadIsRefused) {
  halmoret_device_switch* device = nullptr;
  // Nothing has the FIFO open for writing here, and the open still returns at once with success.
  ASSERT_EQ(halmoret_device_switch_open(&config_, &device), 0);
  int32_t results[3] = {};
  std::thread([&] {
    int32_t fd = 0, more = 0;
    results[0] = halmoret_device_switch_fd(device, &fd);
    results[1] = halmoret_device_switch_read(device, &more);
    results[2] = halmoret_device_switch_check(device);
  }).join();
  // Checked after the join, so the results are complete and the expectations run on the test's own
  // thread, which also closes the device.
  EXPECT_EQ(results[0], 1000);
  EXPECT_EQ(results[1], 1000);
  EXPECT_EQ(results[2], 1000);
  halmoret_device_switch_close(device);
}

}  // namespace
