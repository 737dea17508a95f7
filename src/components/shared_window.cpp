#include "components/shared_window.h"

#include "window/frm_halmoret.h"

namespace halmoret::components {

std::shared_ptr<window::FrmHalmoret> sharedWindow() {
  // Weak: the window lives as long as a Scannable holds it.
  static std::weak_ptr<window::FrmHalmoret> current;
  std::shared_ptr<window::FrmHalmoret> window = current.lock();
  if (!window || window->closed()) {
    window = std::make_shared<window::FrmHalmoret>();
    current = window;
  }
  return window;
}

}  // namespace halmoret::components
