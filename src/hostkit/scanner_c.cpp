// The scanner's C face: settings and answers copied between the C
// structures and the C++ ones.
#include <halmoret/hostkit/scanner_c.h>

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "automation/halmoret_c_p.h"
#include <halmoret/automation/error.h>
#include <halmoret/hostkit/scanner.h>

struct halmoret_scanner {
  halmoret::hostkit::Scanner scanner;
};

namespace halmoret::hostkit {

namespace {

// Every member a caller of the first version fills.
constexpr std::size_t FirstVersionSize = offsetof(halmoret_scan_settings, delay_after_selection_ms) + sizeof(int64_t);

void requireSize(const halmoret_scan_settings& settings, const char* function) {
  if (settings.size < FirstVersionSize)
    throw automation::Error(automation::errc::InvalidCall,
                            std::string(function) + ": settings.size " + std::to_string(settings.size) + " is too small");
}

// The members that came with the scan patterns.
constexpr std::size_t PatternsVersionSize = offsetof(halmoret_scan_settings, back_out_ms) + sizeof(int64_t);

ScanSettings fromC(const halmoret_scan_settings& c) {
  ScanSettings s{.mode = static_cast<ScanMode>(c.mode),
                 .intervalMs = c.interval_ms,
                 .firstItemPauseMs = c.first_item_pause_ms,
                 .loops = c.loops,
                 .restart = static_cast<RestartAt>(c.restart),
                 .ignoreRepeatMs = c.ignore_repeat_ms,
                 .holdMs = c.hold_ms,
                 .delayAfterSelectionMs = c.delay_after_selection_ms};
  if (c.size >= PatternsVersionSize) {
    s.pattern = static_cast<ScanPattern>(c.pattern);
    s.backtrackItems = c.backtrack_items;
    s.overscanIntervalMs = c.overscan_interval_ms;
    s.backOutMs = c.back_out_ms;
  }
  return s;
}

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

template <class F>
std::int32_t answer(halmoret_scanner* scanner, halmoret_scan_output* out, const char* function, F&& body) {
  return automation::c::run([&] {
    automation::c::requireArgument(scanner, function, "scanner");
    automation::c::requireArgument(out, function, "out");
    toC(body(scanner->scanner), *out);
  });
}

}  // namespace

}  // namespace halmoret::hostkit

extern "C" {

using namespace halmoret;

int32_t halmoret_scan_settings_default(halmoret_scan_settings* settings) {
  return automation::c::run([&] {
    automation::c::requireArgument(settings, "halmoret_scan_settings_default", "settings");
    hostkit::requireSize(*settings, "halmoret_scan_settings_default");
    const hostkit::ScanSettings d;
    const halmoret_scan_settings all = {.size = settings->size,
                 .mode = static_cast<std::int32_t>(d.mode),
                 .interval_ms = d.intervalMs,
                 .first_item_pause_ms = d.firstItemPauseMs,
                 .loops = d.loops,
                 .restart = static_cast<std::int32_t>(d.restart),
                 .ignore_repeat_ms = d.ignoreRepeatMs,
                 .hold_ms = d.holdMs,
                 .delay_after_selection_ms = d.delayAfterSelectionMs,
                 .pattern = static_cast<std::int32_t>(d.pattern),
                 .backtrack_items = d.backtrackItems,
                 .overscan_interval_ms = d.overscanIntervalMs,
                 .back_out_ms = d.backOutMs};
    // A caller built with an earlier header has only the members its size covers.
    std::memcpy(settings, &all, std::min<std::size_t>(settings->size, sizeof all));
  });
}

int32_t halmoret_scanner_open(const halmoret_scan_settings* settings, halmoret_scanner** scanner) {
  if (scanner) *scanner = nullptr;
  return automation::c::run([&] {
    automation::c::requireArgument(settings, "halmoret_scanner_open", "settings");
    automation::c::requireArgument(scanner, "halmoret_scanner_open", "scanner");
    hostkit::requireSize(*settings, "halmoret_scanner_open");
    *scanner = new halmoret_scanner{hostkit::Scanner(hostkit::fromC(*settings))};
  });
}

void halmoret_scanner_close(halmoret_scanner* scanner) { delete scanner; }

int32_t halmoret_scanner_start(halmoret_scanner* scanner, int64_t now_ms, halmoret_scan_output* out) {
  return hostkit::answer(scanner, out, "halmoret_scanner_start", [&](hostkit::Scanner& s) { return s.start(now_ms); });
}

int32_t halmoret_scanner_advance(halmoret_scanner* scanner, int64_t now_ms, halmoret_scan_output* out) {
  return hostkit::answer(scanner, out, "halmoret_scanner_advance", [&](hostkit::Scanner& s) { return s.advance(now_ms); });
}

int32_t halmoret_scanner_switch(halmoret_scanner* scanner, int32_t role, int32_t down, int64_t at_ms, int64_t now_ms,
                                halmoret_scan_output* out) {
  return hostkit::answer(scanner, out, "halmoret_scanner_switch", [&](hostkit::Scanner& s) {
    if (role != HALMORET_SWITCH_SELECT && role != HALMORET_SWITCH_MOVE)
      throw automation::Error(automation::errc::InvalidCall,
                              "halmoret_scanner_switch: role " + std::to_string(role) + " is not a switch");
    const auto r = role == HALMORET_SWITCH_SELECT ? hostkit::SwitchRole::Select : hostkit::SwitchRole::Move;
    return down ? s.switchDown(r, at_ms, now_ms) : s.switchUp(r, at_ms, now_ms);
  });
}

int32_t halmoret_scanner_stop(halmoret_scanner* scanner) {
  return automation::c::run([&] {
    automation::c::requireArgument(scanner, "halmoret_scanner_stop", "scanner");
    scanner->scanner.stop();
  });
}

int32_t halmoret_scanner_next_call(const halmoret_scanner* scanner, int64_t* at_ms) {
  return automation::c::run([&] {
    automation::c::requireArgument(scanner, "halmoret_scanner_next_call", "scanner");
    automation::c::requireArgument(at_ms, "halmoret_scanner_next_call", "at_ms");
    *at_ms = scanner->scanner.nextCall().value_or(-1);
  });
}

int32_t halmoret_scanner_set_interval(halmoret_scanner* scanner, int64_t interval_ms) {
  return automation::c::run([&] {
    automation::c::requireArgument(scanner, "halmoret_scanner_set_interval", "scanner");
    scanner->scanner.setInterval(interval_ms);
  });
}

}  // extern "C"
