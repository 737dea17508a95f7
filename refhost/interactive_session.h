#pragma once
// The interactive session: one keyboard created by ProgID, scanned on the
// host's own timer, and a small window of the host's showing what its hub
// and sentence components heard. The host reads the user's switch (Space or
// Enter) before the keyboard does, so that a press chooses only what the
// scanner shows (see ScanPlan).

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <halmoret/automation/object.h>
#include "refhost/host_components.h"
#include "refhost/options.h"
#include "refhost/scan_plan.h"

namespace halmoret::refhost {

class InteractiveSession {
 public:
  // Needs a running Qt application and the keyboard module registered.
  // Shows the host's window and the keyboard and starts the scanner; throws
  // automation::Error when the keyboard cannot be created.
  explicit InteractiveSession(const Options& options);
  ~InteractiveSession();
  InteractiveSession(const InteractiveSession&) = delete;
  InteractiveSession& operator=(const InteractiveSession&) = delete;

  // What the scanner's timer does at each tick.
  void scanStep();
  std::optional<ScanStep> highlighted() const;

  automation::Object& keyboard();
  HostComponents& components();
  // The lines of the host's window, oldest first.
  std::vector<std::string> shownLines() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// Runs a session until the host's window is closed; the exit status.
int runInteractive(const Options& options);

}  // namespace halmoret::refhost
