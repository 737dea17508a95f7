#pragma once
// The keyboard for the host's scanner, created as "Halmoret.Scannable".
// Default interface `_Scannable` (the window's event handlers, callable by the
// host too), plus `Configuration`, `clsLindquay` and `WindowOwner`.
//
// Every Scannable of a process shares one keyboard window, loaded while any
// of them holds it (components/shared_window.h). After CloseVK, calls that
// need the window fail with "the keyboard window is closed"; the others still
// work, and so do the other Scannables.

#include <memory>
#include <string>

#include <halmoret/automation/events.h>
#include <halmoret/automation/object.h>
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
  // The window, held for the length of the caller's full expression: a call
  // out to the host inside it may close the window or end this object, so
  // every step asks again. Fails with 91 once this object has no window.
  std::shared_ptr<window::FrmHalmoret> window() const;

  void Configuration_Configure(const std::string& Data);
  void clsLindquay_Timer(std::int16_t ID, const std::string& CLSID, std::int16_t nType);
  void clsLindquay_SetColor(std::int32_t BgColor, std::int32_t FgColor, std::int16_t DirectedScanning);
  void clsLindquay_NextVK(const std::string& CLSID);
  void clsLindquay_CloseVK();
  void clsLindquay_HideVK();
  std::int32_t WindowOwner_hWnd();
  void frmObj_Navigate(std::int16_t KeyCode);
  void frmObj_Pressed();
  void frmObj_GoNextVK();
  void frmObj_Reset();
  void frmObj_Test(std::int16_t val, const std::string& str);

  std::string strClassID;
  core::Keyboard keyboard_;
  std::shared_ptr<window::FrmHalmoret> frmObj;
  automation::MemberSink sink_{*this, "frmObj"};
};

}  // namespace halmoret::components
