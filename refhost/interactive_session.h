#pragma once
// The interactive session: one keyboard created by ProgID, scanned by the
// host kit's scanner on the host's own clock, and a small window of the
// host's showing what its hub and sentence components heard. The host reads
// the user's switch (Space or Enter) before the keyboard does, with the
// moment each press went down, and hands it to the scanner; the keyboard
// gets a press only as the scanner's selection.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <halmoret/automation/object.h>
#include <halmoret/hostkit/scanner.h>
#include "refhost/host_components.h"
#include "refhost/options.h"

namespace halmoret::refhost {

class InteractiveSession {
 public:
  // Milliseconds on a monotonic clock; tests give a virtual one.
  using Clock = std::function<hostkit::Millis()>;

  // Needs a running Qt application and the keyboard module registered.
  // Shows the host's window and the keyboard and starts the scanner; throws
  // automation::Error when the keyboard cannot be created. Without `clock`
  // the host's steady clock.
  explicit InteractiveSession(const Options& options, Clock clock = {});
  ~InteractiveSession();
  InteractiveSession(const InteractiveSession&) = delete;
  InteractiveSession& operator=(const InteractiveSession&) = delete;

  // What the scanner's timer does when it fires: the scanner's due step.
  void scanStep();
  std::optional<hostkit::ScanStep> highlighted() const;
  bool scanning() const;
  // When the scanner next wants its timer, on the session's clock.
  std::optional<hostkit::Millis> nextCall() const;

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
