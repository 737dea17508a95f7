#pragma once
// The X server's clock, the one its key events are stamped with, read now.

#include <cstdint>
#include <optional>

namespace halmoret::hostkit {

// The X server's time in milliseconds as it handled a request made now, on
// a connection of its own to the display of the application's. nullopt when
// the application is not on X11 or its server cannot be reached.
std::optional<std::uint64_t> x11ServerTime();

}  // namespace halmoret::hostkit
