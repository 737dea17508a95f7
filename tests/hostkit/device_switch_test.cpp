// A switch read from an input device, fed input_event records through a
// FIFO as the kernel would write them, read as a pipe or (through the fake
// evdev answers) as an evdev device by libevdev: which presses reach the
// host, with their own times; what is said when the device is missing, goes
// away or comes back; events the kernel dropped; axes; a device that floods.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <libevdev/libevdev-uinput.h>
#include <libevdev/libevdev.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstring>
#include <filesystem>
#include <functional>
#include <stdexcept>

#include <halmoret/hostkit/device_switch.h>
#include "fake_evdev.h"

namespace halmoret::hostkit {
namespace {

namespace fs = std::filesystem;
using testing::FakeEvdev;

// Splits milliseconds into the seconds and microseconds of a kernel record: 101250 ms becomes 101
// s and 250000 us. The tests write stamps this way and expect the same milliseconds back from
// DeviceSwitch, so the two parts must add up exactly.
input_event event(int type, int code, int value, long ms) {
  input_event e{};
  e.input_event_sec = ms / 1000;
  e.input_event_usec = (ms % 1000) * 1000;
  e.type = static_cast<std::uint16_t>(type);
  e.code = static_cast<std::uint16_t>(code);
  e.value = value;
  return e;
}
input_event key(int code, int value, long ms) { return event(EV_KEY, code, value, ms); }
input_event sync(long ms) { return event(EV_SYN, SYN_REPORT, 0, ms); }

class DeviceSwitchTest : public ::testing::Test {
 protected:
  // mkdtemp writes the real name over the X's, so the pattern has to be a string of its own that
  // may be changed. Each test gets its own folder, which config() also gives as the input folder,
  // so a search by name meets only what the test put there.
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "hm-dev-XXXXXX").string();
    dir_ = ::mkdtemp(pattern.data());
    fifo_ = dir_ / "event0";
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  }
  void TearDown() override {
    // The device goes first, while the vectors its callbacks write to still exist: heard_ and
    // said_ are declared after device_, so the members' own destruction would take them before it.
    device_.reset();
    if (writer_ >= 0) ::close(writer_);
    // Descriptions are kept by device and inode number, and a file system may use an inode number
    // again. One left behind could answer for the FIFO of a later test.
    testing::forgetFakeEvdevs();
    fs::remove_all(dir_);
  }
  // On Linux, opening a FIFO for reading and writing returns at once even when nobody reads, where
  // a write-only open would block. It also keeps a reader's end open, so what a test writes before
  // the switch opens the FIFO waits there.
  void plugIn() { writer_ = ::open(fifo_.c_str(), O_RDWR | O_CLOEXEC); }
  // Closing the only writing end gives the reader end of file, which stands for a device pulled
  // out. The -1 keeps TearDown from closing the descriptor again.
  void unplug() {
    ::close(writer_);
    writer_ = -1;
  }
  // An ASSERT here leaves only this helper, not the test: a short write is reported as a failure
  // and the test runs on.
  void write(const void* data, std::size_t size) { ASSERT_EQ(::write(writer_, data, size), static_cast<ssize_t>(size)); }
  void write(const input_event& e) { write(&e, sizeof e); }

  // The usual configuration, with retries every 10 ms so that a test sees several of them within a
  // few dozen milliseconds. Tests change the copy they get before they open it.
  DeviceSwitchConfig config(const std::string& device) {
    DeviceSwitchConfig c;
    c.device = device;
    c.selectCodes = keyCodes(DefaultSelectCodes);
    c.moveCodes = keyCodes(DefaultMoveCodes);
    c.retryMs = 10;
    c.inputFolder = dir_.string();
    return c;
  }
  // Both callbacks only append text, such as "select down 1000", so a test compares order, role,
  // direction and stamp in one go. The new switch is built before the old one in device_ is
  // destroyed, so for a moment both may have the same FIFO open.
  void open(DeviceSwitchConfig c) {
    device_ = std::make_unique<DeviceSwitch>(
        std::move(c),
        [this](const SwitchEvent& e) {
          heard_.push_back(std::string(e.role == SwitchRole::Select ? "select" : "move") + (e.down ? " down " : " up ") +
                           std::to_string(e.stampMs));
        },
        [this](const std::string& line) { said_.push_back(line); });
  }
  void open(const std::string& device) { open(config(device)); }

  // The host's loop: reads while the device is readable, checks every
  // retry time; until `done` or `ms` have passed. False when not done.
  bool pump(const std::function<bool()>& done, int ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Due at once, so the first round calls check() before it waits for anything.
    auto nextCheck = std::chrono::steady_clock::now();
    while (!done()) {
      const auto now = std::chrono::steady_clock::now();
      if (now >= deadline) return false;
      if (now >= nextCheck) {
        device_->check();
        nextCheck = now + std::chrono::milliseconds(10);
      }
      // Asked for anew in every round, because the switch may close its descriptor or open another
      // one in check() and read().
      pollfd p{.fd = device_->fd(), .events = POLLIN, .revents = 0};
      // A negative descriptor means there is nothing to wait on now. The short sleep keeps the
      // loop from spinning until a later check() opens the device.
      if (p.fd < 0) {
        ::usleep(2000);
        continue;
      }
      // The wait is at most 5 ms, so a silent device does not hold up the next check(). poll()
      // also returns 1 for a hang-up, which nobody has to ask for, and so read() gets to see the
      // end of file.
      if (::poll(&p, 1, 5) == 1) ++reads_, device_->read();
    }
    return true;
  }
  // The condition never holds, so this runs for the whole time; the false it ends with is expected
  // and dropped.
  void pumpFor(int ms) { pump([] { return false; }, ms); }
  std::function<bool()> heardAtLeast(std::size_t n) {
    return [this, n] { return heard_.size() >= n; };
  }
  // Looks at the newest line only, so an earlier "went away" does not satisfy a wait once another
  // line has followed it.
  std::function<bool()> saidSomething(const std::string& part) {
    return [this, part] { return !said_.empty() && said_.back().find(part) != std::string::npos; };
  }

  fs::path dir_, fifo_;
  // The FIFO's writing end, or -1 while the device is unplugged.
  int writer_ = -1;
  // Calls of read() made by pump(); the flood test sets it back to 0 and counts batches with it.
  int reads_ = 0;
  std::unique_ptr<DeviceSwitch> device_;
  std::vector<std::string> heard_, said_;
};

TEST_F(DeviceSwitchTest, PressesOfTheChosenCodesArriveWithTheirOwnTimesAndRepeatsDoNot) {
  plugIn();
  open(fifo_.string());
  write(key(KEY_A, 1, 100000));  // a key that is not the switch
  write(key(KEY_SPACE, 1, 100005));
  write(sync(100005));
  write(key(KEY_SPACE, 2, 100600));  // the key's auto-repeat
  // Space is still held from 100005, so this press changes nothing and must not be heard as a
  // second "select down".
  write(key(KEY_SPACE, 1, 100700));  // a press without its release between
  // A record split across two writes, as a read may find it.
  const input_event up = key(KEY_SPACE, 0, 101250);
  // Only 10 bytes of the record go in, and pumpFor gives the switch time to read them alone. It
  // has to keep them until the rest comes; taken as a record of their own they would put every
  // later record out of step.
  write(&up, 10);
  pumpFor(20);
  write(reinterpret_cast<const char*>(&up) + 10, sizeof up - 10);
  // Both buttons are among the default codes, the right one for move and the left one for select.
  // Select was released at 101250, so the left button's press at 103000 is a new one.
  write(key(BTN_RIGHT, 1, 102000));
  write(key(BTN_LEFT, 1, 103000));
  EXPECT_TRUE(pump(heardAtLeast(4)));
  EXPECT_EQ(heard_, (std::vector<std::string>{"select down 100005", "select up 101250", "move down 102000",
                                              "select down 103000"}));
  EXPECT_EQ(said_, std::vector<std::string>{});
}

TEST_F(DeviceSwitchTest, AnUnpluggedDeviceIsSaidOnceHowEverOftenItIsLookedForAndPickedUpAgain) {
  plugIn();
  open(fifo_.string());
  write(key(KEY_ENTER, 1, 5000));
  ASSERT_TRUE(pump(heardAtLeast(1)));
  unplug();
  ASSERT_TRUE(pump(saidSomething("went away")));
  // The switch held as it went is up; a writer that comes and goes without
  // a word is no device back.
  EXPECT_EQ(heard_.back(), "select up 0");
  // Each round spans several retries, then a writer that opens the FIFO and leaves without
  // writing. If opening alone counted as a return, said_ would gain an "is back" and another "went
  // away" in every round.
  for (int i = 0; i < 3; ++i) {
    pumpFor(30);
    plugIn();
    pumpFor(10);
    unplug();
  }
  pumpFor(50);
  EXPECT_EQ(said_, std::vector<std::string>{"switch device " + fifo_.string() +
                                            " went away; it is picked up again when it comes back"});
  plugIn();
  // On a plain pipe the first record is what proves the device is back, so the line "is back" and
  // the press come from the same write.
  write(key(KEY_ENTER, 1, 9000));
  ASSERT_TRUE(pump(heardAtLeast(3)));
  EXPECT_EQ(heard_.back(), "select down 9000");
  EXPECT_EQ(said_.back(), "switch device " + fifo_.string() + " is back");
  EXPECT_EQ(said_.size(), 2u);
}

TEST_F(DeviceSwitchTest, APipeRemovedAndMadeAgainWhileNothingCameIsPickedUp) {
  open(fifo_.string());  // waiting: nobody has written yet
  pumpFor(30);
  // The new FIFO has the same path but is another file. A descriptor open on the removed one would
  // wait for ever, so the switch has to notice the change while it is idle.
  fs::remove(fifo_);
  ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  plugIn();
  write(key(KEY_SPACE, 1, 7000));
  EXPECT_TRUE(pump(heardAtLeast(1), 3000)) << "the new pipe was never read";
  EXPECT_EQ(heard_, std::vector<std::string>{"select down 7000"});
}

TEST_F(DeviceSwitchTest, WhatCannotBeReadIsSaidOnce) {
  const fs::path plain = dir_ / "plain";
  ::close(::open(plain.c_str(), O_CREAT | O_WRONLY, 0600));
  // The rows fail in different ways: a missing path, a name or a pair of ids that nothing matches,
  // devices that give endless bytes which are no records, and a regular file that is empty. The
  // expected text is only the start of the line, as more may follow it.
  const struct {
    std::string device;
    std::string line;
  } rows[] = {
      {"/nonexistent/event7", "switch device /nonexistent/event7: No such file or directory"},
      {"No Such Switch Interface", "switch device: no input device is named \"No Such Switch Interface\""},
      {"dead:beef", "switch device: no input device is \"dead:beef\""},
      {"/dev/zero", "switch device /dev/zero: not an input device"},
      {"/dev/urandom", "switch device /dev/urandom: not an input device"},
      {plain.string(), "switch device " + plain.string() + ": not an input device"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.device);
    // Cleared before open(), because the constructor already makes a first attempt and may speak
    // during it.
    said_.clear();
    open(row.device);
    pumpFor(60);  // several retries
    ASSERT_EQ(said_.size(), 1u);
    EXPECT_TRUE(said_[0].starts_with(row.line)) << said_[0];
  }
}

TEST_F(DeviceSwitchTest, WithoutPermissionTheGroupToJoinIsNamed) {
  if (::geteuid() == 0) GTEST_SKIP() << "runs as root, for whom file permissions are not checked";
  // The mode 0000 applies to later opens, so the file can be made and closed here but not opened
  // by the switch.
  const fs::path locked = dir_ / "event1";
  ::close(::open(locked.c_str(), O_CREAT | O_WRONLY, 0000));
  open(locked.string());
  // Nothing has been pumped yet: the line comes from the attempt made in the constructor. The
  // group's name differs between machines, so only the text before it is compared.
  ASSERT_EQ(said_.size(), 1u);
  EXPECT_TRUE(said_[0].find(": permission denied; it belongs to the group \"") != std::string::npos) << said_[0];
}

TEST_F(DeviceSwitchTest, AReleaseLostWhenThePipeDroppedEventsLeavesNoSwitchHeld) {
  plugIn();
  open(fifo_.string());
  write(key(KEY_SPACE, 1, 1000));
  write(sync(1000));
  // A pipe cannot be asked which keys are down, so the switch lets go of what it holds, with the
  // stamp of the drop itself: "select up 1500". Records up to the next SYN_REPORT are then
  // skipped, which is why Tab counts at 1700 and not at 1600.
  write(event(EV_SYN, SYN_DROPPED, 0, 1500));
  write(key(KEY_TAB, 1, 1600));  // the rest of a report cut short: not to be trusted
  write(sync(1600));
  write(key(KEY_TAB, 1, 1700));
  EXPECT_TRUE(pump(heardAtLeast(3)));
  EXPECT_EQ(heard_, (std::vector<std::string>{"select down 1000", "select up 1500", "move down 1700"}));
}

TEST_F(DeviceSwitchTest, AReleaseLostWhenTheKernelDroppedEventsIsFoundByLibevdev) {
  FakeEvdev& fake = testing::fakeEvdev(fifo_.string(), {.keys = {KEY_SPACE}});
  plugIn();
  open(fifo_.string());
  ASSERT_EQ(device_->path(), fifo_.string());
  // Set after open(), so the key is up when libevdev first reads the state and goes down with the
  // record that follows.
  fake.held = {KEY_SPACE};
  write(key(KEY_SPACE, 1, 1000));
  write(sync(1000));
  ASSERT_TRUE(pump(heardAtLeast(1)));
  fake.held = {};  // released while the kernel's buffer was full
  // After a drop libevdev asks for the keys that are down and compares them with its own state. It
  // has Space down and the description now has none, so it makes the missing release itself. That
  // event's stamp is not the test's to choose, so only its role and direction are checked.
  write(event(EV_SYN, SYN_DROPPED, 0, 1500));
  EXPECT_TRUE(pump(heardAtLeast(2))) << "the switch stays held";
  ASSERT_EQ(heard_.size(), 2u);
  EXPECT_TRUE(heard_[1].starts_with("select up ")) << heard_[1];
  EXPECT_EQ(said_, std::vector<std::string>{});
}

TEST_F(DeviceSwitchTest, AnEvdevDeviceIsFoundByNameOrVendorAndProductGrabbedAndPickedUpAgain) {
  // Both ways of choosing must lead to the same FIFO: the default name of FakeEvdev, and its
  // default vendor and product written as hexadecimal.
  for (const std::string chosen : {"Fake switch interface", "1234:5678"}) {
    SCOPED_TRACE(chosen);
    heard_.clear();
    said_.clear();
    // Describing the same FIFO again replaces the whole description, so grabs starts from 0 in
    // each round.
    FakeEvdev& fake = testing::fakeEvdev(fifo_.string(), {.keys = {KEY_SPACE}});
    DeviceSwitchConfig c = config(chosen);
    c.grab = true;
    plugIn();
    open(c);
    ASSERT_EQ(device_->path(), fifo_.string()) << (said_.empty() ? "" : said_.back());
    EXPECT_EQ(fake.grabs, 1);
    write(key(KEY_SPACE, 1, 2000));
    ASSERT_TRUE(pump(heardAtLeast(1)));
    unplug();
    ASSERT_TRUE(pump(saidSomething("went away")));
    plugIn();
    // Nothing is written here: unlike a plain pipe, a device that answers the evdev requests is
    // known to be back as soon as it opens.
    ASSERT_TRUE(pump(saidSomething("is back")));
    // A grab belongs to the open descriptor and ends with it, so the device has to be grabbed
    // again after it returns.
    EXPECT_EQ(fake.grabs, 2);
    EXPECT_EQ(said_.size(), 2u);
    // With the switch and then the writer closed, the FIFO loses whatever it still held, and the
    // next round starts with no other reader on it.
    device_.reset();
    unplug();
  }
}

TEST_F(DeviceSwitchTest, ADeviceThatCannotBeGrabbedIsSaidAndStillRead) {
  testing::fakeEvdev(fifo_.string(), {.keys = {KEY_SPACE}, .refuseGrab = true});
  DeviceSwitchConfig c = config(fifo_.string());
  c.grab = true;
  plugIn();
  open(c);
  EXPECT_EQ(said_, std::vector<std::string>{"switch device " + fifo_.string() +
                                            ": cannot grab it; other programs see its presses too"});
  write(key(KEY_SPACE, 1, 2000));
  EXPECT_TRUE(pump(heardAtLeast(1)));
}

TEST_F(DeviceSwitchTest, AnAxisIsASwitchOnceAcrossItsThresholdWithNoiseAroundItIgnored) {
  // The plain pipe comes first, while no description exists for the FIFO; once described, the same
  // path would be read through libevdev.
  for (const bool throughLibevdev : {false, true}) {
    SCOPED_TRACE(throughLibevdev ? "evdev" : "pipe");
    heard_.clear();
    if (throughLibevdev)
      testing::fakeEvdev(fifo_.string(), {.axes = {{ABS_X, {.minimum = -512, .maximum = 512}},
                                                   {ABS_PRESSURE, {.minimum = -255, .maximum = 255}}}});
    DeviceSwitchConfig c = config(fifo_.string());
    // Move goes down past 100 and up again only below 100 - 10 = 90. The sip works the other way
    // round: down below -80, up above -80 + 20 = -60.
    c.axes = {{.code = ABS_X, .role = SwitchRole::Move, .threshold = 100, .hysteresis = 10},
              {.code = ABS_PRESSURE, .role = SwitchRole::Select, .threshold = -80, .hysteresis = 20, .below = true}};
    plugIn();
    open(c);
    long t = 1000;
    // Stamps start at 1010 and step by 10. The 101 at 1030 presses; 99, 95 and 91 lie between the
    // two limits and change nothing; 89 at 1080 releases and 120 at 1090 presses again.
    for (const int x : {50, 95, 101, 99, 102, 95, 91, 89, 120}) {
      write(event(EV_ABS, ABS_X, x, t += 10));
      write(sync(t));
    }
    // The stamps go on from 1100: -81 at 1110 presses, -79 and -61 are not far enough back, and
    // -59 at 1150 releases.
    for (const int sip : {-60, -81, -79, -90, -61, -59}) {  // a sip, and noise around its threshold
      write(event(EV_ABS, ABS_PRESSURE, sip, t += 10));
      write(sync(t));
    }
    EXPECT_TRUE(pump(heardAtLeast(5)));
    EXPECT_EQ(heard_, (std::vector<std::string>{"move down 1030", "move up 1080", "move down 1090",
                                                "select down 1110", "select up 1150"}));
    device_.reset();
    unplug();
    testing::forgetFakeEvdevs();
  }
}

TEST_F(DeviceSwitchTest, AFloodIsReadABatchAtATime) {
  plugIn();
  open(fifo_.string());
  constexpr int Events = 2000;  // within a pipe's buffer
  // Nobody reads during this loop, so everything must fit: 2000 records of 24 bytes are 48000,
  // below Linux's usual 65536, and one more than fits would block for ever. The value alternates
  // 1, 0, 1, so each record changes the state and is heard.
  for (int i = 0; i < Events; ++i) write(key(KEY_SPACE, (i + 1) % 2, 1000 + i));
  pollfd p{.fd = device_->fd(), .events = POLLIN, .revents = 0};
  ASSERT_EQ(::poll(&p, 1, 1000), 1);
  // True from read() means that more is waiting, so the host can do other work before it calls
  // again.
  EXPECT_TRUE(device_->read()) << "everything waiting was read at once";
  EXPECT_LE(heard_.size(), static_cast<std::size_t>(DeviceSwitch::Batch));
  EXPECT_FALSE(heard_.empty());
  reads_ = 0;
  EXPECT_TRUE(pump(heardAtLeast(Events)));
  // The first batch was read before the count went back to 0, so at least one batch fewer than the
  // whole is left for pump().
  EXPECT_GE(reads_, Events / DeviceSwitch::Batch - 1);
}

TEST_F(DeviceSwitchTest, AHandlerThatThrowsLosesNoOtherEventAndHearsNoneTwice) {
  plugIn();
  int calls = 0;
  device_ = std::make_unique<DeviceSwitch>(
      config(fifo_.string()),
      [&](const SwitchEvent& e) {
        // Counted before it throws, so only the second event fails. The event at 200 counts as
        // delivered and must not come again, while 300 and 400 must still arrive.
        if (++calls == 2) throw std::runtime_error("the host's own failure");
        heard_.push_back(std::to_string(e.stampMs));
      },
      [](const std::string&) {});
  for (const long ms : {100, 200, 300, 400}) write(key(KEY_SPACE, ms == 100 || ms == 300, ms));
  pollfd p{.fd = device_->fd(), .events = POLLIN, .revents = 0};
  ASSERT_EQ(::poll(&p, 1, 5000), 1);
  EXPECT_THROW(device_->read(), std::runtime_error);
  // No poll() before this call: the events left over may already have been taken out of the pipe,
  // and then the descriptor would not show as readable.
  device_->read();
  EXPECT_EQ(heard_, (std::vector<std::string>{"100", "300", "400"}));
}

TEST_F(DeviceSwitchTest, AnyStampIsATimeOrNone) {
  plugIn();
  open(fifo_.string());
  // Three stamps that are no time: seconds that overflow when turned into milliseconds, seconds
  // below zero, and microseconds below zero. Each record also changes a switch's state, so it has
  // to be heard, with stamp 0 in place of its own.
  input_event endOfTime = key(KEY_SPACE, 1, 0);
  endOfTime.input_event_sec = LONG_MAX;
  endOfTime.input_event_usec = 999999;
  input_event beforeTheEpoch = key(KEY_SPACE, 0, 0);
  beforeTheEpoch.input_event_sec = -5;
  input_event badMicros = key(KEY_TAB, 1, 2000);
  badMicros.input_event_usec = -1;
  write(endOfTime);
  write(beforeTheEpoch);
  write(badMicros);
  EXPECT_TRUE(pump(heardAtLeast(3)));
  EXPECT_EQ(heard_, (std::vector<std::string>{"select down 0", "select up 0", "move down 0"}));
}

TEST_F(DeviceSwitchTest, PressYourSwitchFindsTheFirstKeyOrAxisThatMovedOnAnyDevice) {
  const fs::path stick = dir_ / "event1";
  ASSERT_EQ(::mkfifo(stick.c_str(), 0600), 0);
  testing::fakeEvdev(stick.string(), {.name = "Fake joystick", .vendor = 0x0a0b, .product = 0x0c0d,
                                      .axes = {{ABS_Y, {.value = 128, .minimum = 0, .maximum = 255}}}});
  plugIn();  // event0: a pipe
  const int stickWriter = ::open(stick.c_str(), O_RDWR | O_CLOEXEC);
  // Also checks that the search ends near its time limit; the 2000 ms on top allow for a busy
  // machine.
  const auto wait = [&](int ms) {
    const auto before = std::chrono::steady_clock::now();
    std::optional<FoundSwitch> found = findPressedSwitch(ms, dir_.string());
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::milliseconds(ms + 2000));
    return found;
  };
  EXPECT_EQ(wait(100), std::nullopt);
  // Noise on the stick, then a push: the push.
  const input_event noise = event(EV_ABS, ABS_Y, 140, 10), push = event(EV_ABS, ABS_Y, 200, 20);
  ASSERT_EQ(::write(stickWriter, &noise, sizeof noise), static_cast<ssize_t>(sizeof noise));
  ASSERT_EQ(::write(stickWriter, &push, sizeof push), static_cast<ssize_t>(sizeof push));
  std::optional<FoundSwitch> found = wait(2000);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, stick.string());
  EXPECT_EQ(found->name, "Fake joystick");
  EXPECT_EQ(found->vendor, 0x0a0b);
  EXPECT_EQ(found->type, EV_ABS);
  EXPECT_EQ(found->code, ABS_Y);
  EXPECT_EQ(found->value, 200);
  // A key released is no press; a button pressed on the pipe is.
  write(key(KEY_A, 0, 30));
  // The switch is not configured yet at this point, so a press of any key or button counts,
  // whichever codes are the defaults.
  write(key(BTN_LEFT, 1, 40));
  found = wait(2000);
  ASSERT_TRUE(found);
  EXPECT_EQ(found->path, fifo_.string());
  EXPECT_EQ(found->type, EV_KEY);
  EXPECT_EQ(found->code, BTN_LEFT);
  ::close(stickWriter);
}

// A virtual switch interface made through /dev/uinput, found by its name as
// a user would name it.
TEST_F(DeviceSwitchTest, AVirtualSwitchInterfaceFoundByItsNameSelectsAndItsRemovalIsSaid) {
  if (!fs::exists("/dev/uinput")) GTEST_SKIP() << "this kernel has no /dev/uinput to make a virtual device with";
  const char* name = "Halmoret test switch interface";
  libevdev* description = libevdev_new();
  libevdev_set_name(description, name);
  libevdev_enable_event_type(description, EV_KEY);
  libevdev_enable_event_code(description, EV_KEY, KEY_SPACE, nullptr);
  libevdev_uinput* uinput = nullptr;
  // The managed mode lets libevdev open /dev/uinput itself and close it in
  // libevdev_uinput_destroy. Errors come back as negative errno values, hence the minus before
  // strerror.
  if (const int error = libevdev_uinput_create_from_device(description, LIBEVDEV_UINPUT_OPEN_MANAGED, &uinput);
      error != 0) {
    libevdev_free(description);
    GTEST_SKIP() << "cannot make a virtual device through /dev/uinput: " << std::strerror(-error);
  }
  DeviceSwitchConfig c = config(name);
  c.inputFolder = "/dev/input";
  c.selectCodes = {KEY_SPACE};
  open(c);
  // The device node appears (and becomes readable) a moment after it is made.
  pump([&] {
    // Events written before the switch has opened the node are lost to it, so a press and release
    // are sent in every round until one is heard. The pumpFor inside does the checking and reading
    // between rounds.
    libevdev_uinput_write_event(uinput, EV_KEY, KEY_SPACE, 1);
    libevdev_uinput_write_event(uinput, EV_SYN, SYN_REPORT, 0);
    libevdev_uinput_write_event(uinput, EV_KEY, KEY_SPACE, 0);
    libevdev_uinput_write_event(uinput, EV_SYN, SYN_REPORT, 0);
    pumpFor(20);
    return !heard_.empty();
  });
  ASSERT_GE(heard_.size(), 2u) << (said_.empty() ? std::string("nothing said") : said_.back());
  EXPECT_TRUE(heard_[0].starts_with("select down"));
  EXPECT_TRUE(heard_[1].starts_with("select up"));
  // Destroying the virtual device removes its node while the switch still has it open, which is a
  // real unplugging as the kernel reports it.
  libevdev_uinput_destroy(uinput);
  libevdev_free(description);
  EXPECT_TRUE(pump(saidSomething("went away")));
}

TEST(DeviceSwitchCodes, NamesAndNumbersUpToKeyMaxAreReadAndABadOneIsNamed) {
  EXPECT_EQ(keyCodes("KEY_SPACE,BTN_LEFT,28"), (std::vector<int>{KEY_SPACE, BTN_LEFT, 28}));
  EXPECT_EQ(keyCodes(std::to_string(KEY_MAX)), std::vector<int>{KEY_MAX});
  // An unknown name, an empty entry after the last comma, a number one past KEY_MAX, a negative
  // one, and digits followed by something else: a list is refused as a whole if one entry is bad.
  for (const std::string& bad : {std::string("KEY_SPACEBAR"), std::string("KEY_SPACE,"), std::to_string(KEY_MAX + 1),
                                std::string("-1"), std::string("28x")}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(keyCodes(bad), std::invalid_argument);
  }
  // Gives the constructor's complaint, or an empty string when it accepts the configuration. The
  // missing device does not disturb this, since a device that is not there is said and retried,
  // not thrown.
  const auto refused = [](DeviceSwitchConfig c) {
    c.device = "/nonexistent";
    try {
      DeviceSwitch device(c, [](const SwitchEvent&) {}, [](const std::string&) {});
    } catch (const std::invalid_argument& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(refused({.selectCodes = {KEY_MAX + 1}}), "key code 768 is not one (0 to 767)");
  EXPECT_NE(refused({.moveCodes = {-1}}), "");
  EXPECT_NE(refused({.axes = {{.code = ABS_MAX + 1}}}), "");
  EXPECT_NE(refused({.retryMs = 0}), "");
  // KEY_MAX itself is the last code accepted, the other side of the 768 refused above.
  EXPECT_EQ(refused({.selectCodes = {KEY_MAX}}), "");
}

}  // namespace
}  // namespace halmoret::hostkit
