// The scanner's C face: settings and answers copied between the C
// structures and the C++ ones.
#include <halmoret/hostkit/scanner_c.h>

#include <cstddef>

#include "automation/halmoret_c_p.h"
#include "hostkit/scanner_c_p.h"
#include "hostkit/size_first_p.h"
#include <halmoret/automation/error.h>
#include <halmoret/hostkit/scanner.h>

struct halmoret_scanner {
  halmoret::hostkit::Scanner scanner;
};

namespace halmoret::hostkit {

namespace {

// The structure as this library knows it, every member in order. A caller
// of the first version fills up to delay_after_selection_ms; the scan
// patterns' members came later.
const SizedLayout settingsLayout{
    "settings->size",
    "halmoret_scan_settings",
    {HALMORET_SIZED_MEMBER(halmoret_scan_settings, size), HALMORET_SIZED_MEMBER(halmoret_scan_settings, mode),
     HALMORET_SIZED_MEMBER(halmoret_scan_settings, interval_ms),
     HALMORET_SIZED_MEMBER(halmoret_scan_settings, first_item_pause_ms),
     HALMORET_SIZED_MEMBER(halmoret_scan_settings, loops), HALMORET_SIZED_MEMBER(halmoret_scan_settings, restart),
     HALMORET_SIZED_MEMBER(halmoret_scan_settings, ignore_repeat_ms),
     HALMORET_SIZED_MEMBER(halmoret_scan_settings, hold_ms),
     HALMORET_SIZED_MEMBER(halmoret_scan_settings, delay_after_selection_ms),
     HALMORET_SIZED_MEMBER(halmoret_scan_settings, pattern),
     HALMORET_SIZED_MEMBER(halmoret_scan_settings, backtrack_items),
     HALMORET_SIZED_MEMBER(halmoret_scan_settings, overscan_interval_ms),
     HALMORET_SIZED_MEMBER(halmoret_scan_settings, back_out_ms)},
    offsetof(halmoret_scan_settings, delay_after_selection_ms) + sizeof(int64_t),
    sizeof(halmoret_scan_settings)};

// settingsLayout is written by hand. A member added after back_out_ms stops the build here,
// because back_out_ms then no longer ends the structure.
static_assert(offsetof(halmoret_scan_settings, back_out_ms) + sizeof(std::int64_t) ==
                  sizeof(halmoret_scan_settings),
              "a member added to halmoret_scan_settings is listed in settingsLayout");

// `s` as the C structure holds it, its size this library's.
halmoret_scan_settings toC(const ScanSettings& s) {
  return {.size = sizeof(halmoret_scan_settings),
          .mode = static_cast<std::int32_t>(s.mode),
          .interval_ms = s.intervalMs,
          .first_item_pause_ms = s.firstItemPauseMs,
          .loops = s.loops,
          .restart = static_cast<std::int32_t>(s.restart),
          .ignore_repeat_ms = s.ignoreRepeatMs,
          .hold_ms = s.holdMs,
          .delay_after_selection_ms = s.delayAfterSelectionMs,
          .pattern = static_cast<std::int32_t>(s.pattern),
          .backtrack_items = s.backtrackItems,
          .overscan_interval_ms = s.overscanIntervalMs,
          .back_out_ms = s.backOutMs};
}

// The caller's size, checked, read as its first member alone.
std::size_t checkedSize(const halmoret_scan_settings* settings, const char* function,
                        const char* field = settingsLayout.field) {
  const std::size_t size = settings->size;
  SizedLayout named = settingsLayout;
  named.field = field;
  requireWholeMembers(named, size, function);
  return size;
}

// Read through readUpTo(): what an older caller's structure has no room for
// holds the defaults.
ScanSettings fromC(const halmoret_scan_settings& c) {
  // The enum casts let any number through; checkSettings() refuses a bad one when the Scanner is
  // built.
  return {.mode = static_cast<ScanMode>(c.mode),
          .intervalMs = c.interval_ms,
          .firstItemPauseMs = c.first_item_pause_ms,
          .loops = c.loops,
          .restart = static_cast<RestartAt>(c.restart),
          .ignoreRepeatMs = c.ignore_repeat_ms,
          .holdMs = c.hold_ms,
          .delayAfterSelectionMs = c.delay_after_selection_ms,
          .pattern = static_cast<ScanPattern>(c.pattern),
          .overscanIntervalMs = c.overscan_interval_ms,
          .backtrackItems = c.backtrack_items,
          .backOutMs = c.back_out_ms};
}

// show and select are independent: a selection whose step had already left the screen sets both. A
// cleared highlight comes as show 1 with the no-key id, while show 0 means the highlight stays as
// it is.
void toC(const ScanOutput& output, halmoret_scan_output& c) {
  c = {};
  if (output.show) {
    c.show = 1;
    c.show_id = output.show->ID;
    c.show_type = output.show->nType;
  }
  if (output.select) {
    c.select = 1;
    c.select_id = output.select->ID;
    c.select_type = output.select->nType;
  }
  c.event = static_cast<std::int32_t>(output.event);
}

// Shared by the calls that answer with a step. Both pointers are checked before the body runs, so
// a null out cannot move the scan and lose its answer, and out is written only when the body has
// not thrown.
template <class F>
std::int32_t answer(halmoret_scanner* scanner, halmoret_scan_output* out, const char* function, F&& body) {
  return automation::c::run([&] {
    automation::c::requireArgument(scanner, function, "scanner");
    automation::c::requireArgument(out, function, "out");
    toC(body(scanner->scanner), *out);
  });
}

}  // namespace

void writeScanSettings(const ScanSettings& settings, halmoret_scan_settings* to, const char* function,
                       const char* field) {
  const std::size_t size = checkedSize(to, function, field);
  halmoret_scan_settings filled = toC(settings);
  // toC() put in this library's size. Left so, an older caller's structure would claim members it
  // has no room for, and halmoret_scanner_open() would later read past its end.
  filled.size = static_cast<std::uint32_t>(size);
  writeUpTo(to, size, filled);
}

}  // namespace halmoret::hostkit

extern "C" {

using namespace halmoret;

// The caller sets settings->size before the call; it decides how many of the members are filled
// in.
int32_t halmoret_scan_settings_default(halmoret_scan_settings* settings) {
  return automation::c::run([&] {
    automation::c::requireArgument(settings, "halmoret_scan_settings_default", "settings");
    hostkit::writeScanSettings(hostkit::ScanSettings(), settings, "halmoret_scan_settings_default", "settings->size");
  });
}

int32_t halmoret_scanner_open(const halmoret_scan_settings* settings, halmoret_scanner** scanner) {
  // Set before anything can fail, so that after an error the caller holds a null handle, which
  // halmoret_scanner_close() accepts.
  if (scanner) *scanner = nullptr;
  return automation::c::run([&] {
    automation::c::requireArgument(settings, "halmoret_scanner_open", "settings");
    automation::c::requireArgument(scanner, "halmoret_scanner_open", "scanner");
    // Members beyond this size take their defaults. The settings are copied, so the caller's
    // structure need not outlive the call; the handle is the caller's to close.
    const std::size_t size = hostkit::checkedSize(settings, "halmoret_scanner_open");
    *scanner = new halmoret_scanner{hostkit::Scanner(hostkit::fromC(hostkit::readUpTo(settings, size, hostkit::toC(hostkit::ScanSettings()))))};
  });
}

void halmoret_scanner_close(halmoret_scanner* scanner) { delete scanner; }

// The times given to one scanner must come from the same clock, since they are subtracted from
// each other. On a scanner already running this begins anew and forgets held switches.
int32_t halmoret_scanner_start(halmoret_scanner* scanner, int64_t now_ms, halmoret_scan_output* out) {
  return hostkit::answer(scanner, out, "halmoret_scanner_start", [&](hostkit::Scanner& s) { return s.start(now_ms); });
}

int32_t halmoret_scanner_advance(halmoret_scanner* scanner, int64_t now_ms, halmoret_scan_output* out) {
  return hostkit::answer(scanner, out, "halmoret_scanner_advance", [&](hostkit::Scanner& s) { return s.advance(now_ms); });
}

// at_ms is when the switch moved and now_ms when the host handles it; a later at_ms is cut to
// now_ms. A choice goes by the step on screen at at_ms, even if the highlight has moved on since.
int32_t halmoret_scanner_switch(halmoret_scanner* scanner, int32_t role, int32_t down, int64_t at_ms, int64_t now_ms,
                                halmoret_scan_output* out) {
  return hostkit::answer(scanner, out, "halmoret_scanner_switch", [&](hostkit::Scanner& s) {
    // Without this check the choice below would take a number such as 7 for the Move switch.
    if (role != HALMORET_SWITCH_SELECT && role != HALMORET_SWITCH_MOVE)
      throw automation::Error(automation::errc::InvalidCall,
                              "halmoret_scanner_switch: role " + std::to_string(role) + " is not a switch");
    const auto r = role == HALMORET_SWITCH_SELECT ? hostkit::SwitchRole::Select : hostkit::SwitchRole::Move;
    // Any value of down but 0 is a press. A second press without a release between them, or a
    // release without a press, does nothing.
    return down ? s.switchDown(r, at_ms, now_ms) : s.switchUp(r, at_ms, now_ms);
  });
}

int32_t halmoret_scanner_stop(halmoret_scanner* scanner) {
  return automation::c::run([&] {
    automation::c::requireArgument(scanner, "halmoret_scanner_stop", "scanner");
    scanner->scanner.stop();
  });
}

// Gives -1 when time alone changes nothing, as after a stop. The host asks again after each start,
// advance, switch or new interval, as these can move the time.
int32_t halmoret_scanner_next_call(const halmoret_scanner* scanner, int64_t* at_ms) {
  return automation::c::run([&] {
    automation::c::requireArgument(scanner, "halmoret_scanner_next_call", "scanner");
    automation::c::requireArgument(at_ms, "halmoret_scanner_next_call", "at_ms");
    *at_ms = scanner->scanner.nextCall().value_or(-1);
  });
}

// An interval out of range is refused and the old one kept. The step on screen may get a new end,
// so the host asks for the next call again.
int32_t halmoret_scanner_set_interval(halmoret_scanner* scanner, int64_t interval_ms) {
  return automation::c::run([&] {
    automation::c::requireArgument(scanner, "halmoret_scanner_set_interval", "scanner");
    scanner->scanner.setInterval(interval_ms);
  });
}

}  // extern "C"
