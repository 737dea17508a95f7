// The settings' C face: the table's rows through a size-first structure
// whose size limits what is written, values set and read by name with the
// refusal's text, the file loaded and saved, and the thread check.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include <halmoret/hostkit/settings_c.h>

namespace {

namespace fs = std::filesystem;

// Drives the settings' C functions as a C caller would: a handle is opened, changed and read by
// name, then closed, with each status compared with 0 or an error code. The wording of a refusal
// is read from halmoret_error_text() straight after the call that failed. Values come back in a
// halmoret_variant, which the two helpers turn into a std::string and clear. Structures are filled
// with a marker byte before a call, so that a write the size does not allow shows up.
std::string text(const halmoret_variant& v) { return v.type == HALMORET_STRING ? v.value.string : "<not a string>"; }

// The text is copied into `got` before the variant is cleared, because the string it points to
// must not be read afterwards. A failed get does not stop the test: the variant stays empty, the
// result is "<not a string>", and the caller's comparison fails as well.
std::string get(const halmoret_settings* settings, const char* name) {
  halmoret_variant value{};
  EXPECT_EQ(halmoret_settings_get(settings, name, &value), 0) << halmoret_error_text();
  const std::string got = text(value);
  halmoret_variant_clear(&value);
  return got;
}

TEST(SettingsC, EachRowIsDescribedAndTheSizeLimitsWhatIsWritten) {
  ASSERT_GT(halmoret_setting_count(), 0);
  bool sawInterval = false;
  for (int32_t i = 0; i < halmoret_setting_count(); ++i) {
    halmoret_setting_info info{};
    // The size goes in before the call, since describe reads it to learn how much it may write.
    info.size = sizeof info;
    ASSERT_EQ(halmoret_setting_describe(i, &info), 0) << halmoret_error_text();
    EXPECT_EQ(std::string(info.option), "--" + std::string(info.name));
    // Only the interval row is compared member by member; sawInterval fails the test if the table
    // no longer has that row.
    if (std::string(info.name) != "interval") continue;
    sawInterval = true;
    EXPECT_EQ(info.type, HALMORET_SETTING_WHOLE);
    EXPECT_EQ(info.low, 100);
    EXPECT_EQ(info.high, 60000);
    EXPECT_STREQ(info.fallback, "1200");
    EXPECT_STREQ(info.file_key, "interval");
    EXPECT_STREQ(info.unit, "ms");
  }
  EXPECT_TRUE(sawInterval);

  // A caller with a larger structure (a newer header): nothing past ours is written.
  struct Larger {
    halmoret_setting_info info;
    unsigned char after[16];
  } larger;
  // A marker of 0xA5 rather than zero, so that a zero written by the library can be told from a
  // byte it left alone.
  std::memset(&larger, 0xA5, sizeof larger);
  // The size claims the 16 bytes of `after` too, so only the library's knowledge of its own
  // structure keeps it from writing there.
  larger.info.size = sizeof larger;
  ASSERT_EQ(halmoret_setting_describe(0, &larger.info), 0);
  EXPECT_EQ(larger.info.size, sizeof larger) << "the size is kept";
  for (const unsigned char c : larger.after) EXPECT_EQ(c, 0xA5);
  // A size that ends inside a member, or before the last, is refused and nothing written.
  for (const std::size_t size : {std::size_t{0}, offsetof(halmoret_setting_info, help) + 4,
                                 offsetof(halmoret_setting_info, help)}) {
    SCOPED_TRACE(size);
    halmoret_setting_info info;
    std::memset(&info, 0xA5, sizeof info);
    // Size 0 holds nothing, help + 4 ends four bytes into that member, and help alone ends cleanly
    // between members but is still refused: this structure has no shorter accepted form.
    info.size = static_cast<uint32_t>(size);
    EXPECT_EQ(halmoret_setting_describe(0, &info), HALMORET_E_INVALID_ARGUMENT);
    // The marker still in `type` shows that the size is checked before anything is filled in.
    EXPECT_EQ(info.type, static_cast<int32_t>(0xA5A5A5A5)) << "written though refused";
  }
  halmoret_setting_info info{};
  info.size = sizeof info;
  // Rows run from 0 to count - 1, so the count itself is the first index refused. The structure is
  // sized correctly here, which leaves the index as the only reason.
  EXPECT_EQ(halmoret_setting_describe(halmoret_setting_count(), &info), HALMORET_E_INVALID_ARGUMENT);
  EXPECT_EQ(halmoret_setting_describe(-1, &info), HALMORET_E_INVALID_ARGUMENT);
  EXPECT_EQ(halmoret_setting_describe(0, nullptr), HALMORET_E_INVALID_ARGUMENT);
}

// One handle is used throughout, so the order matters: interval goes from 1200 to 1500, must
// survive the refusals, and is the 1500 that the scanner's settings are later expected to hold.
TEST(SettingsC, ValuesAreSetByNameOrRefusedShowingTheValueAsWritten) {
  halmoret_settings* settings = nullptr;
  ASSERT_EQ(halmoret_settings_open(&settings), 0);
  EXPECT_EQ(get(settings, "interval"), "1200");
  // A name is taken with or without its leading dashes.
  EXPECT_EQ(halmoret_settings_set(settings, "--interval", "1500"), 0);
  EXPECT_EQ(halmoret_settings_set(settings, "mode", "group"), 0);
  EXPECT_EQ(get(settings, "interval"), "1500");
  // This is 2^64 - 1, too large for a signed 64-bit number. The refusal must repeat the digits as
  // typed, not a wrapped value such as -1.
  EXPECT_EQ(halmoret_settings_set(settings, "interval", "18446744073709551615"), HALMORET_E_INVALID_ARGUMENT);
  EXPECT_STREQ(halmoret_error_text(), "interval 18446744073709551615 is out of range (100 to 60000)");
  EXPECT_EQ(get(settings, "interval"), "1500") << "changed by a refusal";
  EXPECT_EQ(halmoret_settings_set(settings, "switch-device", ""), HALMORET_E_INVALID_ARGUMENT);
  EXPECT_EQ(halmoret_settings_set(settings, "intervall", "1"), HALMORET_E_INVALID_ARGUMENT);
  EXPECT_STREQ(halmoret_error_text(), "unknown setting \"intervall\"");
  halmoret_variant value{};
  EXPECT_EQ(halmoret_settings_get(settings, "intervall", &value), HALMORET_E_INVALID_ARGUMENT);
  EXPECT_EQ(value.type, HALMORET_EMPTY);
  // One null argument at a time with the others valid, so each is refused on its own account.
  EXPECT_EQ(halmoret_settings_set(nullptr, "interval", "1"), HALMORET_E_INVALID_ARGUMENT);
  EXPECT_EQ(halmoret_settings_set(settings, nullptr, "1"), HALMORET_E_INVALID_ARGUMENT);
  EXPECT_EQ(halmoret_settings_set(settings, "interval", nullptr), HALMORET_E_INVALID_ARGUMENT);

  // The scanner's settings from them, opening a scanner; too small a structure is refused.
  halmoret_scan_settings scan{};
  scan.size = sizeof scan;
  ASSERT_EQ(halmoret_settings_scan(settings, &scan), 0);
  EXPECT_EQ(scan.interval_ms, 1500);
  // The setting's word "group" becomes the scanner's row-column mode.
  EXPECT_EQ(scan.mode, HALMORET_SCAN_ROW_COLUMN);
  EXPECT_EQ(scan.size, sizeof scan);
  halmoret_scanner* scanner = nullptr;
  // Opening a scanner with the result shows that what was filled in also passes the scanner's own
  // checks.
  EXPECT_EQ(halmoret_scanner_open(&scan, &scanner), 0);
  halmoret_scanner_close(scanner);
  scan.size = offsetof(halmoret_scan_settings, delay_after_selection_ms) + 4;
  EXPECT_EQ(halmoret_settings_scan(settings, &scan), HALMORET_E_INVALID_ARGUMENT);
  halmoret_settings_close(settings);
  halmoret_settings_close(nullptr);
}

TEST(SettingsC, TheFileIsLoadedAndSavedAndAFileItCannotReadIsKept) {
  // mkdtemp replaces the X's in place, hence a modifiable string, which afterwards holds the
  // folder's real name.
  std::string pattern = (fs::temp_directory_path() / "halmoret-settings-c-XXXXXX").string();
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  const fs::path file = fs::path(pattern) / "host.json";
  // One good value, one below the minimum of 100 and one unknown key: two problems, while hold is
  // still taken. The temporary stream closes at the end of the statement, so the text is on disk
  // before the load.
  std::ofstream(file) << R"({"hold": 250, "interval": 50, "other": true})";
  halmoret_settings* settings = nullptr;
  ASSERT_EQ(halmoret_settings_open(&settings), 0);
  int32_t problems = -1;
  ASSERT_EQ(halmoret_settings_load(settings, file.c_str(), &problems), 0);
  ASSERT_EQ(problems, 2);
  EXPECT_EQ(std::string(halmoret_settings_problem(settings, 0)),
            file.string() + ": setting \"interval\": interval 50 is out of range (100 to 60000); its default is used");
  EXPECT_EQ(std::string(halmoret_settings_problem(settings, 1)), file.string() + ": unknown setting \"other\": ignored");
  EXPECT_EQ(halmoret_settings_problem(settings, 2), nullptr);
  EXPECT_EQ(get(settings, "hold"), "250");
  ASSERT_EQ(halmoret_settings_set(settings, "interval", "900"), 0);
  ASSERT_EQ(halmoret_settings_save(settings, file.c_str(), "interval"), 0) << halmoret_error_text();
  // A second handle has only the file to go by, so 900 and 250 prove what was saved rather than
  // what the first handle remembers. Interval is now in range, which leaves "other" as the one
  // problem.
  halmoret_settings* back = nullptr;
  ASSERT_EQ(halmoret_settings_open(&back), 0);
  ASSERT_EQ(halmoret_settings_load(back, file.c_str(), &problems), 0);
  EXPECT_EQ(problems, 1) << "the unknown key is kept";
  EXPECT_EQ(get(back, "interval"), "900");
  EXPECT_EQ(get(back, "hold"), "250");
  EXPECT_EQ(halmoret_settings_save(settings, file.c_str(), "cue-voice"), HALMORET_E_INVALID_ARGUMENT)
      << "not a key of the settings file";

  std::ofstream(file, std::ios::trunc) << R"({"interval": 1500,})";
  EXPECT_EQ(halmoret_settings_save(settings, file.c_str(), "interval"), HALMORET_E_PATH_FILE_ACCESS);
  EXPECT_EQ(std::string(halmoret_error_text()), file.string() + ": is not a JSON object of settings");

  halmoret_variant path{};
  ASSERT_EQ(halmoret_settings_path(&path), 0);
  EXPECT_TRUE(text(path).ends_with("/halmoret/host.json")) << text(path);
  halmoret_variant_clear(&path);
  halmoret_settings_close(settings);
  halmoret_settings_close(back);
  fs::remove_all(pattern);
}

TEST(SettingsC, OffTheApplicationsThreadEveryCallIs1000AndDoesNothing) {
  halmoret_settings* settings = nullptr;
  ASSERT_EQ(halmoret_settings_open(&settings), 0);  // this thread is the application's from here on
  int32_t set = 0, opened = 0, load = 0, save = 0;
  halmoret_settings* other = nullptr;
  std::thread([&] {
    set = halmoret_settings_set(settings, "interval", "1500");
    opened = halmoret_settings_open(&other);
    // The path does not exist, so getting the thread error shows that the thread is checked before
    // the file is looked at.
    load = halmoret_settings_load(settings, "/nonexistent/host.json", nullptr);
    save = halmoret_settings_save(settings, "/nonexistent/host.json", "interval");
  }).join();
  EXPECT_EQ(set, HALMORET_E_WRONG_THREAD);
  EXPECT_EQ(opened, HALMORET_E_WRONG_THREAD);
  EXPECT_EQ(other, nullptr);
  EXPECT_EQ(load, HALMORET_E_WRONG_THREAD);
  EXPECT_EQ(save, HALMORET_E_WRONG_THREAD);
  EXPECT_EQ(get(settings, "interval"), "1200");
  halmoret_settings_close(settings);
}

}  // namespace
