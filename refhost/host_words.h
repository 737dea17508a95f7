#pragma once
// What the interactive host's window says: its instructions for a mode and
// each call its components heard, in words.

#include <optional>
#include <string>

#include <halmoret/hostkit/scanner.h>
#include "refhost/host_components.h"
#include "refhost/options.h"

namespace halmoret::refhost {

// The host window's instructions for `mode`.
const char* instructions(ScanMode mode);

// "selected item 3", "next keyboard requested", "sentence: ..."; `highlighted`
// is the scan step showing when the call came, if any.
std::string inWords(const HostCall& call, std::optional<hostkit::ScanStep> highlighted);

}  // namespace halmoret::refhost
