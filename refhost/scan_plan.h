#pragma once
// The interactive host's scanner as a small state machine: which scan step
// the keyboard shows after each tick of the host's timer, and what a press of
// the user's switch does. Kept apart from the timer and the window, so it
// runs without a screen.

#include <cstddef>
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

// What one press of the switch does.
enum class PressEffect {
  Ignored,     // nothing is highlighted: the press reaches no key
  EnterGroup,  // the highlighted group is chosen; the keyboard never sees the press
  Select,      // the keyboard takes the press: its highlighted, focused key acts
};

// Row-column scanning in group mode: the groups are highlighted in turn; a
// press enters the highlighted group, whose keys are then highlighted one by
// one; a press selects the highlighted key; a round of the group's keys with
// no press goes back to the groups. Item mode steps over the keys only.
// After a selection the next tick starts a new round. Directed and activate
// modes have no scanner: the keyboard takes every press itself.
class ScanPlan {
 public:
  explicit ScanPlan(ScanMode mode);

  bool scans() const { return mode_ == ScanMode::Item || mode_ == ScanMode::Group; }
  // The timer ticked: the step the keyboard shows now (none without a scanner).
  std::optional<ScanStep> tick();
  // The switch was pressed. After EnterGroup, highlighted() is the group's
  // first key, to be shown at once.
  PressEffect press();
  // The step the keyboard shows, if any.
  std::optional<ScanStep> highlighted() const { return highlighted_; }

 private:
  ScanMode mode_;
  std::optional<ScanStep> highlighted_;
  std::optional<std::int16_t> group_;  // the group whose keys are scanned
  std::size_t next_ = 0;               // index of the next step of the current round
};

// The host window's instructions for `mode`.
const char* instructions(ScanMode mode);

// "selected item 3", "next keyboard requested", "sentence: ..."; `highlighted`
// is the scan step showing when the call came, if any.
std::string inWords(const HostCall& call, std::optional<ScanStep> highlighted);

}  // namespace halmoret::refhost
