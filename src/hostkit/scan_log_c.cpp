// The carer's log summary's C face.
#include <halmoret/hostkit/scan_log_c.h>

#include <filesystem>
#include <fstream>

#include "automation/halmoret_c_p.h"
#include <halmoret/automation/error.h>
#include <halmoret/hostkit/scan_log_summary.h>

extern "C" int32_t halmoret_scan_log_summarize(const char* path, halmoret_variant* text) {
  // Emptied before anything can fail, so a call that fails leaves no old value behind; a null
  // `text` is reported below.
  if (text) *text = {};
  return halmoret::automation::c::run([&] {
    using halmoret::automation::Error;
    namespace errc = halmoret::automation::errc;
    halmoret::automation::c::requireArgument(path, "halmoret_scan_log_summarize", "path");
    halmoret::automation::c::requireArgument(text, "halmoret_scan_log_summarize", "text");
    std::error_code error;
    // With the error code a missing path gives false instead of throwing. A directory is refused
    // here too.
    if (!std::filesystem::is_regular_file(path, error))
      throw Error(errc::PathFileAccess, std::string("scan log: ") + path + " is not a file that can be read");
    std::ifstream log(path);
    if (!log) throw Error(errc::PathFileAccess, std::string("scan log: cannot read ") + path);
    // Throws when no line is a record, and `text` then stays empty.
    const std::string summary = halmoret::hostkit::describe(halmoret::hostkit::summarizeScanLog(log));
    *text = halmoret_variant_string(summary.c_str());
  });
}
