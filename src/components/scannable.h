#pragma once
// The keyboard for the host's scanner, created as "Halmoret.Scannable".
// Default interface `_Scannable` (the window's event handlers, callable by the
// host too), plus `Configuration`, `clsLindquay` and `WindowOwner`.
//
// Every Scannable of a process shares one keyboard window. After CloseVK, or
// after another Scannable closed the shared window, calls that need the
// window fail with "the keyboard window is closed"; the others still work.

#include <memory>
#include <string>

#include "automation/events.h"
#include "automation/object.h"
#include "core/keyboard.h"

namespace halmoret::window {
class FrmHalmoret;
}

namespace halmoret::components {

class Scannable final : public automation::Object {
 public:
  // Throws automation::Error when the identity cannot be had or the window
  // cannot be prepared; then there is no object.
  Scannable();
  ~Scannable() override;

 private:
  window::FrmHalmoret& window() const;
  void terminate();

  void Configuration_Configure(const std::string& Data);
  void frmObj_Navigate(std::int16_t KeyCode);
  void frmObj_Pressed();
  void frmObj_GoNextVK();
  void frmObj_Test(std::int16_t val, const std::string& str);

  std::string strClassID;
  core::Keyboard keyboard_;
  std::shared_ptr<window::FrmHalmoret> frmObj;
  automation::MemberSink sink_{*this, "frmObj"};
};

}  // namespace halmoret::components
