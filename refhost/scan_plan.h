#pragma once
// What the interactive host's scanner steps over, and how the host puts what
// its components heard into words. Kept apart from the timer that moves the
// highlight, so it runs without a screen.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "refhost/host_components.h"
#include "refhost/options.h"

namespace halmoret::refhost {

// One call of clsLindquay.Timer(id, identity, type).
struct ScanStep {
  std::int16_t id;
  std::int16_t type;  // 0 an item, 1 a group
  friend bool operator==(const ScanStep&, const ScanStep&) = default;
};

// The steps of one round, repeated while the session lasts; empty for the
// modes without a scanner (directed, activate).
std::vector<ScanStep> scanRound(ScanMode mode);

// "selected item 3", "next keyboard requested", "sentence: ..."; `highlighted`
// is the scan step showing when the call came, if any.
std::string inWords(const HostCall& call, std::optional<ScanStep> highlighted);

}  // namespace halmoret::refhost
