#pragma once
// The interactive session: one keyboard created by ProgID, scanned on the
// host's own timer, and a small window of the host's showing what its hub
// and sentence components heard.

#include "refhost/options.h"

namespace halmoret::refhost {

// Needs a running Qt application and the keyboard module registered; returns
// the exit status once the host's window is closed.
int runInteractive(const Options& options);

}  // namespace halmoret::refhost
