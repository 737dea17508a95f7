// The C structures that start with their own size, handed over as a caller
// built against an older, smaller one would: the structure ends at a page
// that may not be touched, so a read or write beyond the caller's size
// crashes the test (and ASan names it). Every size that ends inside a
// member is refused with 5; every size that ends between members is taken,
// with the defaults for what it has no room for.

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <algorithm>
#include <string>
#include <vector>

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/halmoret_c.h>
#include <halmoret/host/host_services.h>
#include <halmoret/host/progids.h>
#include <halmoret/hostkit/host_kit_c.h>
#include <halmoret/hostkit/scanner.h>
#include <halmoret/hostkit/scanner_c.h>
#include <halmoret/hostkit/settings_c.h>

namespace halmoret::hostkit {
namespace {

using namespace automation;

constexpr const char* kIdentity = "{A3C51E07-6D2B-4B8F-9E14-7F0D2C6B5A13}";

// `size` bytes (rounded up to the structures' alignment, 8) that end where
// a page no one may touch begins.
class Guarded {
 public:
  explicit Guarded(std::size_t size) : page_(static_cast<std::size_t>(::sysconf(_SC_PAGESIZE))) {
    size = (size + 7) / 8 * 8;
    void* at = ::mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (at == MAP_FAILED) throw std::runtime_error("mmap failed");
    base_ = static_cast<char*>(at);
    if (::mprotect(base_ + page_, page_, PROT_NONE) != 0) throw std::runtime_error("mprotect failed");
    bytes_ = base_ + page_ - size;
  }
  Guarded(const Guarded&) = delete;
  Guarded& operator=(const Guarded&) = delete;
  ~Guarded() { ::munmap(base_, 2 * page_); }
  void* bytes() const { return bytes_; }

 private:
  std::size_t page_;
  char* base_ = nullptr;
  char* bytes_ = nullptr;
};

// The ends of halmoret_host_callbacks' members, each the size of a host's
// structure of an older release, and sizes that end inside one.
struct CallbackSizes {
  std::vector<std::size_t> whole;
  std::vector<std::size_t> inside;
};

CallbackSizes callbackSizes() {
  using C = halmoret_host_callbacks;
  const std::size_t ends[] = {offsetof(C, context) + sizeof(void*),  offsetof(C, vk_init) + sizeof(void*),
                              offsetof(C, vk_pressed) + sizeof(void*), offsetof(C, vk_go_next) + sizeof(void*),
                              offsetof(C, vk_remove_me) + sizeof(void*), offsetof(C, communicate) + sizeof(void*)};
  CallbackSizes sizes;
  for (std::size_t e : ends) {
    sizes.whole.push_back(e);
    if (e > HALMORET_HOST_CALLBACKS_MIN_SIZE) sizes.inside.push_back(e - 4);
  }
  return sizes;
}

class SizeFirstCallbacks : public ::testing::Test {
 protected:
  SizeFirstCallbacks() {
    ClassTable::process().add({host::progid::Publisher, kIdentity, [] { return ObjectPtr(); }});
  }
  ~SizeFirstCallbacks() override { ClassTable::process().remove(host::progid::Publisher); }

  static std::int32_t record(void* context, const char* what) {
    static_cast<std::vector<std::string>*>(context)->push_back(what);
    return 0;
  }

  // Every callback set, each writing its own name into `heard`.
  halmoret_host_callbacks everyCallback() {
    halmoret_host_callbacks c{};
    c.size = sizeof c;
    c.context = &heard;
    c.vk_init = [](void* context, std::int16_t, const char*, const char*) { return record(context, "VKInit"); };
    c.vk_pressed = [](void* context, const char*) { return record(context, "VKPressed"); };
    c.vk_go_next = [](void* context, const char*) { return record(context, "VKGoNext"); };
    c.vk_remove_me = [](void* context, const char*) { return record(context, "VKRemoveMe"); };
    c.communicate = [](void* context, const char*, const char*) { return record(context, "Communicate"); };
    return c;
  }

  // The first `size` bytes of everyCallback(), its size set to `size`, as
  // the structure of a host built against an older release.
  std::unique_ptr<Guarded> olderCallbacks(std::size_t size) {
    halmoret_host_callbacks full = everyCallback();
    full.size = size;
    auto older = std::make_unique<Guarded>(size);
    std::memcpy(older->bytes(), &full, size);
    return older;
  }

  std::vector<std::string> heard;
};

// A host of each older release: the callbacks within its structure are
// called, those beyond it are absent (the call is accepted), and nothing
// past its end is read.
TEST_F(SizeFirstCallbacks, AnOlderSmallerStructureIsReadUpToItsSizeOnly) {
  const char* const names[] = {"VKInit", "VKPressed", "VKGoNext", "VKRemoveMe", "Communicate"};
  for (std::size_t size : callbackSizes().whole) {
    SCOPED_TRACE("size " + std::to_string(size));
    const auto older = olderCallbacks(size);
    halmoret_host_kit* kit = nullptr;
    ASSERT_EQ(halmoret_host_kit_open(static_cast<const halmoret_host_callbacks*>(older->bytes()), &kit), 0)
        << halmoret_error_text();
    heard.clear();
    host::VKInit(kIdentity);
    host::VKPressed(kIdentity);
    host::VKGoNext(kIdentity);
    host::VKRemoveMe(kIdentity);
    host::Communicate("text", kIdentity);
    const std::size_t given = (size - offsetof(halmoret_host_callbacks, vk_init)) / sizeof(void*);
    EXPECT_EQ(heard, std::vector<std::string>(names, names + given));
    halmoret_host_kit_close(kit);
  }
}

TEST_F(SizeFirstCallbacks, ASizeThatEndsInsideAMemberIsRefusedWith5) {
  for (std::size_t size : callbackSizes().inside) {
    SCOPED_TRACE("size " + std::to_string(size));
    const auto older = olderCallbacks(size);
    halmoret_host_kit* kit = reinterpret_cast<halmoret_host_kit*>(1);
    EXPECT_EQ(halmoret_host_kit_open(static_cast<const halmoret_host_callbacks*>(older->bytes()), &kit),
              HALMORET_E_INVALID_ARGUMENT);
    EXPECT_EQ(kit, nullptr);
    EXPECT_NE(std::string(halmoret_error_text()).find("callbacks->size is " + std::to_string(size) +
                                                      ", which ends inside member "),
              std::string::npos)
        << halmoret_error_text();
  }
  EXPECT_STREQ(halmoret_error_text(),
               ("halmoret_host_kit_open: callbacks->size is " + std::to_string(sizeof(halmoret_host_callbacks) - 4) +
                ", which ends inside member communicate (bytes " +
                std::to_string(offsetof(halmoret_host_callbacks, communicate)) + " to " +
                std::to_string(sizeof(halmoret_host_callbacks)) + "): set it to sizeof(halmoret_host_callbacks)")
                   .c_str());
}

// The scan settings: the defaults written and the settings read no further
// than the caller's size; sizes inside a member, below the first version's
// or beyond this library's refused with 5.
TEST(SizeFirstSettings, DefaultsAndOpenStayWithinTheCallersSize) {
  constexpr std::size_t first = offsetof(halmoret_scan_settings, delay_after_selection_ms) + sizeof(int64_t);
  Guarded older(first);
  auto* settings = static_cast<halmoret_scan_settings*>(older.bytes());
  std::memset(settings, 0xA5, first);
  settings->size = first;
  ASSERT_EQ(halmoret_scan_settings_default(settings), 0) << halmoret_error_text();
  EXPECT_EQ(settings->size, first);
  EXPECT_EQ(settings->interval_ms, ScanSettings().intervalMs);
  EXPECT_EQ(settings->delay_after_selection_ms, ScanSettings().delayAfterSelectionMs);
  settings->interval_ms = 700;
  halmoret_scanner* scanner = nullptr;
  ASSERT_EQ(halmoret_scanner_open(settings, &scanner), 0) << halmoret_error_text();
  std::int64_t next = 0;
  halmoret_scan_output out;
  ASSERT_EQ(halmoret_scanner_start(scanner, 0, &out), 0);
  ASSERT_EQ(halmoret_scanner_next_call(scanner, &next), 0);
  EXPECT_EQ(next, 700) << "the caller's interval is the one in use";
  halmoret_scanner_close(scanner);
}

// Each size a caller of some release hands over, from the first version's to
// this library's (the scan patterns' members came after the first): the
// defaults are written up to it only, and the last member it covers is read,
// a bad value there refused and named; the members past it keep their
// defaults, which the guarded page shows are never touched.
TEST(SizeFirstSettings, EachReleasesSizeIsFilledAndReadUpToItsLastMember) {
  constexpr std::size_t first = offsetof(halmoret_scan_settings, delay_after_selection_ms) + sizeof(int64_t);
  struct Row {
    std::size_t size;
    void (*spoil)(halmoret_scan_settings&);  // a bad value in the last member covered
    const char* named;                        // the setting the refusal names
  };
  const Row rows[] = {
      {first, [](halmoret_scan_settings& s) { s.delay_after_selection_ms = -1; }, "delay-after-selection"},
      {offsetof(halmoret_scan_settings, pattern) + sizeof(int32_t), [](halmoret_scan_settings& s) { s.pattern = 4; },
       "pattern"},
      {offsetof(halmoret_scan_settings, backtrack_items) + sizeof(int32_t),
       [](halmoret_scan_settings& s) { s.backtrack_items = 0; }, "backtrack"},
      {offsetof(halmoret_scan_settings, overscan_interval_ms) + sizeof(int64_t),
       [](halmoret_scan_settings& s) { s.overscan_interval_ms = 50; }, "overscan-interval"},
      {sizeof(halmoret_scan_settings), [](halmoret_scan_settings& s) { s.back_out_ms = 10001; }, "back-out"},
  };
  const ScanSettings d;
  for (const Row& row : rows) {
    SCOPED_TRACE("size " + std::to_string(row.size));
    Guarded given(row.size);
    auto* settings = static_cast<halmoret_scan_settings*>(given.bytes());
    std::memset(settings, 0xA5, row.size);
    settings->size = static_cast<std::uint32_t>(row.size);
    ASSERT_EQ(halmoret_scan_settings_default(settings), 0) << halmoret_error_text();
    EXPECT_EQ(settings->size, row.size);
    EXPECT_EQ(settings->delay_after_selection_ms, d.delayAfterSelectionMs);
    const auto covers = [&](std::size_t offset, std::size_t size) { return offset + size <= row.size; };
    if (covers(offsetof(halmoret_scan_settings, pattern), 4)) EXPECT_EQ(settings->pattern, HALMORET_SCAN_PATTERN_AUTO);
    if (covers(offsetof(halmoret_scan_settings, backtrack_items), 4))
      EXPECT_EQ(settings->backtrack_items, d.backtrackItems);
    if (covers(offsetof(halmoret_scan_settings, overscan_interval_ms), 8))
      EXPECT_EQ(settings->overscan_interval_ms, d.overscanIntervalMs);
    if (covers(offsetof(halmoret_scan_settings, back_out_ms), 8)) EXPECT_EQ(settings->back_out_ms, d.backOutMs);
    halmoret_scanner* scanner = nullptr;
    ASSERT_EQ(halmoret_scanner_open(settings, &scanner), 0) << halmoret_error_text();
    halmoret_scanner_close(scanner);
    row.spoil(*settings);
    EXPECT_EQ(halmoret_scanner_open(settings, &scanner), HALMORET_E_INVALID_ARGUMENT);
    EXPECT_NE(std::string(halmoret_error_text()).find(row.named), std::string::npos) << halmoret_error_text();
  }
}

// The settings table's scanner settings, handed to a caller of the first
// version: written no further than its size (the guarded page), what it
// has room for the table's.
TEST(SizeFirstSettings, TheSettingsTablesScannerSettingsStayWithinTheCallersSize) {
  constexpr std::size_t first = offsetof(halmoret_scan_settings, delay_after_selection_ms) + sizeof(int64_t);
  halmoret_settings* table = nullptr;
  ASSERT_EQ(halmoret_settings_open(&table), 0) << halmoret_error_text();
  ASSERT_EQ(halmoret_settings_set(table, "interval", "1500"), 0) << halmoret_error_text();
  ASSERT_EQ(halmoret_settings_set(table, "pattern", "overscan"), 0) << halmoret_error_text();
  for (const std::size_t size : {first, sizeof(halmoret_scan_settings)}) {
    SCOPED_TRACE("size " + std::to_string(size));
    Guarded given(size);
    auto* settings = static_cast<halmoret_scan_settings*>(given.bytes());
    settings->size = static_cast<std::uint32_t>(size);
    ASSERT_EQ(halmoret_settings_scan(table, settings), 0) << halmoret_error_text();
    EXPECT_EQ(settings->size, size);
    EXPECT_EQ(settings->interval_ms, 1500);
    if (size == sizeof(halmoret_scan_settings)) {
      EXPECT_EQ(settings->pattern, HALMORET_SCAN_PATTERN_OVERSCAN);
      EXPECT_EQ(settings->backtrack_items, ScanSettings().backtrackItems);
    }
    settings->size = static_cast<std::uint32_t>(first + 2);
    EXPECT_EQ(halmoret_settings_scan(table, settings), HALMORET_E_INVALID_ARGUMENT);
  }
  halmoret_settings_close(table);
}

TEST(SizeFirstSettings, SizesThatAreNotAWholeStructureAreRefusedWith5) {
  constexpr std::size_t first = offsetof(halmoret_scan_settings, delay_after_selection_ms) + sizeof(int64_t);
  constexpr std::size_t whole = sizeof(halmoret_scan_settings);
  const std::string tooSmall =
      "below the smallest structure (" + std::to_string(first) + "): set it to sizeof(halmoret_scan_settings)";
  const auto inside = [](const char* member, std::size_t offset, std::size_t size) {
    return "which ends inside member " + std::string(member) + " (bytes " + std::to_string(offset) + " to " +
           std::to_string(offset + size) + "): set it to sizeof(halmoret_scan_settings)";
  };
  struct Row {
    std::uint32_t size;
    std::string why;
  };
  const Row rows[] = {
      {0, tooSmall},
      {8, tooSmall},
      {first - 4, tooSmall},
      {first + 2, inside("pattern", offsetof(halmoret_scan_settings, pattern), 4)},
      {whole - 4, inside("back_out_ms", offsetof(halmoret_scan_settings, back_out_ms), 8)},
      {whole + 8, "larger than this library's structure (" + std::to_string(whole) +
                      "): the host was built for a newer release"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE("size " + std::to_string(row.size));
    Guarded given(std::max<std::size_t>(row.size, sizeof(std::uint32_t)));  // room to read `size`
    auto* settings = static_cast<halmoret_scan_settings*>(given.bytes());
    settings->size = row.size;
    EXPECT_EQ(halmoret_scan_settings_default(settings), HALMORET_E_INVALID_ARGUMENT);
    EXPECT_EQ(halmoret_error_text(), "halmoret_scan_settings_default: settings->size is " +
                                         std::to_string(row.size) + ", " + row.why);
    halmoret_scanner* scanner = reinterpret_cast<halmoret_scanner*>(1);
    EXPECT_EQ(halmoret_scanner_open(settings, &scanner), HALMORET_E_INVALID_ARGUMENT);
    EXPECT_EQ(scanner, nullptr);
  }
}

}  // namespace
}  // namespace halmoret::hostkit
