#pragma once
// The one keyboard window that every Scannable of the process uses.
//
// Each Scannable holds the window from its creation until its CloseVK or its
// end, and the window stays loaded while any Scannable holds it: the last
// holder to let go unloads it, so a host that replaces its keyboard (creates
// the new one, then releases the old one) never leaves the user without one.
// A holder count, rather than loading the window again at a survivor's next
// call, keeps the window's single registration with the hub and its place,
// size and highlight as the user sees them.
//
// The window raises its events to one holder only, the newest still holding
// it, so that one click is one VKPressed however many Scannables there are.

#include <memory>

#include <halmoret/automation/events.h>

namespace halmoret::window {
class FrmHalmoret;
}

namespace halmoret::components {

// Takes a hold on the process's window, created now if there is none or the
// last one was unloaded; `owner` receives its events from now on.
std::shared_ptr<window::FrmHalmoret> holdSharedWindow(automation::EventSink& owner);

// Gives up `owner`'s hold on `window`. The last holder unloads the window;
// otherwise its events go to the newest holder left.
void releaseSharedWindow(const std::shared_ptr<window::FrmHalmoret>& window, automation::EventSink& owner);

}  // namespace halmoret::components
