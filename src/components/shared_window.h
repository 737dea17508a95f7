#pragma once
// The one keyboard window that every Scannable of the process uses.

#include <memory>

namespace halmoret::window {
class FrmHalmoret;
}

namespace halmoret::components {

// The process's shared window, created now if there is none or the last one
// was unloaded.
std::shared_ptr<window::FrmHalmoret> sharedWindow();

}  // namespace halmoret::components
