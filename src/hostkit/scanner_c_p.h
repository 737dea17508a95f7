#pragma once
// The scanner's settings into a caller's halmoret_scan_settings, as the C
// faces that hand them out (the defaults, the settings table's) share.

#include <halmoret/hostkit/scanner.h>
#include <halmoret/hostkit/scanner_c.h>

namespace halmoret::hostkit {

// Writes `settings` into `to` up to the caller's size, which it keeps.
// Throws Error 5, naming `function` and the size as `field` ("scan->size"),
// for a size it does not read.
void writeScanSettings(const ScanSettings& settings, halmoret_scan_settings* to, const char* function,
                       const char* field);

}  // namespace halmoret::hostkit
