#include "components/scannable.h"

#include <halmoret/automation/window_owner.h>
#include "components/shared_window.h"
#include "components/type_library.h"
#include <halmoret/host/configure_command.h>
#include <halmoret/host/host_interfaces.h>
#include <halmoret/host/host_services.h>
#include <halmoret/host/progids.h>
#include "window/frm_halmoret.h"

namespace halmoret::components {

Scannable::Scannable() : strClassID(host::GetClassID(host::progid::Publisher)), keyboard_(strClassID) {
  implement(scannableInterface(), {
      {"frmObj_Navigate", bind(&Scannable::frmObj_Navigate)},
      {"frmObj_Pressed", bind(&Scannable::frmObj_Pressed)},
      {"frmObj_GoNextVK", bind(&Scannable::frmObj_GoNextVK)},
      {"frmObj_Reset", bind(&Scannable::frmObj_Reset)},
      {"frmObj_Test", bind(&Scannable::frmObj_Test)},
  });
  implement(host::configurationInterface(), {{"Configure", bind(&Scannable::Configuration_Configure)}});
  implement(host::lindquayInterface(), {
      {"Timer", bind(&Scannable::clsLindquay_Timer)},
      {"SetColor", bind(&Scannable::clsLindquay_SetColor)},
      {"NextVK", bind(&Scannable::clsLindquay_NextVK)},
      {"CloseVK", bind(&Scannable::clsLindquay_CloseVK)},
      {"HideVK", bind(&Scannable::clsLindquay_HideVK)},
  });
  implement(automation::windowOwnerInterface(), {{"hWnd", bind(&Scannable::WindowOwner_hWnd)}});

  frmObj = holdSharedWindow(sink_);
  try {
    frmObj->Init(automation::True);
    frmObj->setStrClassID(strClassID);
    // The first position change loads the window, which starts its
    // registration timer; a window already loaded by another Scannable keeps
    // its single registration.
    frmObj->showAtOpeningPlace();
  } catch (...) {
    // No object comes of a failed creation, so nothing may point back at it.
    releaseSharedWindow(frmObj, sink_);
    throw;
  }
}

Scannable::~Scannable() {
  if (frmObj) releaseSharedWindow(frmObj, sink_);
}

std::shared_ptr<window::FrmHalmoret> Scannable::window() const {
  // Closed by CloseVK, or unloaded with the application.
  if (!frmObj || frmObj->closed()) throw core::windowClosed();
  return frmObj;
}

std::int32_t Scannable::WindowOwner_hWnd() { return static_cast<std::int32_t>(window()->nativeHandle()); }

void Scannable::clsLindquay_Timer(std::int16_t ID, const std::string& CLSID, std::int16_t nType) {
  keyboard_.scanStep(*window(), ID, CLSID, nType);
}

void Scannable::clsLindquay_SetColor(std::int32_t BgColor, std::int32_t FgColor, std::int16_t DirectedScanning) {
  keyboard_.SetColor(*window(), static_cast<core::Colour>(BgColor), static_cast<core::Colour>(FgColor),
                     DirectedScanning);
}

void Scannable::clsLindquay_NextVK(const std::string& CLSID) { keyboard_.jumpToNextKey(*window(), CLSID); }

// Unloads the window when this is its last holder; the other Scannables
// that hold it keep a working keyboard.
void Scannable::clsLindquay_CloseVK() {
  releaseSharedWindow(window(), sink_);
  frmObj.reset();
}

void Scannable::clsLindquay_HideVK() { window()->setVisible(false); }

void Scannable::Configuration_Configure(const std::string& Data) {
  // The hub may close the window from inside VKInit: each step looks again.
  switch (host::configureCommand(Data)) {
    case host::ConfigureCommand::Visible:
      window()->SendInit();
      window()->setVisible(true);
      window()->setFocus();
      break;
    case host::ConfigureCommand::Invisible:
      window()->setVisible(false);
      host::VKRemoveMe(strClassID);
      break;
    case host::ConfigureCommand::Resize: window()->ToggleToolWindow(); break;
    case host::ConfigureCommand::Unknown: break;
  }
}

void Scannable::frmObj_Navigate(std::int16_t KeyCode) {
  keyboard_.navigateCursor(KeyCode);
  if (window()->DirectedScanning() != 0)
    keyboard_.MoveHighlight(*window());
  else
    frmObj_Pressed();
}

// Needs no window, even after CloseVK; but a window unloaded with the
// application fails the press as it fails every other member.
void Scannable::frmObj_Pressed() {
  if (frmObj && frmObj->closed()) throw core::windowClosed();
  host::VKPressed(strClassID);
}

void Scannable::frmObj_GoNextVK() {
  host::Hub hub;
  keyboard_.PaintAllFrames(*window(), automation::False);
  hub.VKGoNext(strClassID);
}

void Scannable::frmObj_Reset() { keyboard_.PaintAllFrames(*window(), automation::False); }

void Scannable::frmObj_Test(std::int16_t val, const std::string& str) {
  if (val == 1) host::Communicate(str, strClassID);
}

}  // namespace halmoret::components
