#pragma once
/// @file
/// What every switch source gives a host: which switch, down or up, and the
/// moment it happened on the source's own clock. A host hands these to its
/// Scanner (through an EventClock, which puts the moment on the host's clock).

#include <cstdint>
#include <functional>

#include <halmoret/hostkit/scanner.h>

namespace halmoret::hostkit {

/// A switch going down or up.
struct SwitchEvent {
  SwitchRole role = SwitchRole::Select;  ///< which switch
  bool down = false;                     ///< down (pressed) or up
  /// The event's own time in milliseconds of the source's clock (an input
  /// device's: the kernel's); 0 when the source gives none.
  std::uint64_t stampMs = 0;
};

/// What hears a source's switch events.
using SwitchHandler = std::function<void(const SwitchEvent& event)>;

}  // namespace halmoret::hostkit
