#include "components/shared_window.h"

#include <vector>

#include "window/frm_halmoret.h"

namespace halmoret::components {

namespace {

struct Shared {
  // Weak: the holders keep the window alive, and so does a call of theirs
  // that is using it while the last holder lets go.
  std::weak_ptr<window::FrmHalmoret> window;
  std::vector<automation::EventSink*> holders;  // oldest first
};

Shared& shared() {
  static Shared s;
  return s;
}

}  // namespace

std::shared_ptr<window::FrmHalmoret> holdSharedWindow(automation::EventSink& owner) {
  Shared& s = shared();
  std::shared_ptr<window::FrmHalmoret> window = s.window.lock();
  if (!window || window->closed()) {
    window = std::make_shared<window::FrmHalmoret>();
    s.window = window;
    s.holders.clear();
  }
  s.holders.push_back(&owner);
  window->events().connect(&owner);
  return window;
}

void releaseSharedWindow(const std::shared_ptr<window::FrmHalmoret>& window, automation::EventSink& owner) {
  window->events().disconnect(&owner);
  Shared& s = shared();
  if (s.window.lock() != window) return;  // an earlier window, unloaded already
  std::erase(s.holders, &owner);
  if (s.holders.empty())
    window->unload();
  else
    window->events().connect(s.holders.back());
}

}  // namespace halmoret::components
