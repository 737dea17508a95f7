#include "components/scannable.h"

#include "automation/window_owner.h"
#include "components/shared_window.h"
#include "components/type_library.h"
#include "host/configure_command.h"
#include "host/host_interfaces.h"
#include "host/host_services.h"
#include "host/progids.h"
#include "window/frm_halmoret.h"

namespace halmoret::components {

using automation::Args;
using automation::Error;
using automation::noArgs;
using automation::Variant;
namespace errc = automation::errc;

Scannable::Scannable() : strClassID(host::GetClassID(host::progid::Publisher)), keyboard_(strClassID) {
  implement(scannableInterface(),
            {
                {"frmObj_Navigate", [this](Args& a) { return frmObj_Navigate(a[0].get().toI2()), Variant(); }},
                {"frmObj_Pressed", noArgs([this] { frmObj_Pressed(); })},
                {"frmObj_GoNextVK", noArgs([this] { frmObj_GoNextVK(); })},
                {"frmObj_Reset", noArgs([this] { keyboard_.PaintAllFrames(*window(), automation::False); })},
                {"frmObj_Test",
                 [this](Args& a) { return frmObj_Test(a[0].get().toI2(), a[1].get().toString()), Variant(); }},
            });
  implement(host::configurationInterface(),
            {{"Configure", [this](Args& a) { return Configuration_Configure(a[0].get().toString()), Variant(); }}});
  implement(host::lindquayInterface(),
            {
                {"Timer",
                 [this](Args& a) {
                   keyboard_.scanStep(*window(), a[0].get().toI2(), a[1].get().toString(), a[2].get().toI2());
                   return Variant();
                 }},
                {"SetColor",
                 [this](Args& a) {
                   keyboard_.SetColor(*window(), static_cast<core::Colour>(a[0].get().toI4()),
                                      static_cast<core::Colour>(a[1].get().toI4()), a[2].get().toI2());
                   return Variant();
                 }},
                {"NextVK", [this](Args& a) { return keyboard_.JumpToNextKey(*window(), a[0].get().toString()), Variant(); }},
                {"CloseVK", noArgs([this] { terminate(); })},
                {"HideVK", noArgs([this] { window()->setVisible(false); })},
            });
  implement(automation::windowOwnerInterface(),
            {{"hWnd", [this](Args&) { return Variant(static_cast<std::int32_t>(window()->nativeHandle())); }}});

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
  if (!frmObj) throw Error(errc::ObjectNotSet, "the keyboard window is closed");
  return frmObj;
}

// Unloads the window when this is its last holder; the other Scannables
// that hold it keep a working keyboard.
void Scannable::terminate() {
  releaseSharedWindow(window(), sink_);
  frmObj.reset();
}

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

void Scannable::frmObj_Pressed() { host::VKPressed(strClassID); }

void Scannable::frmObj_GoNextVK() {
  host::Hub hub;
  keyboard_.PaintAllFrames(*window(), automation::False);
  hub.VKGoNext(strClassID);
}

void Scannable::frmObj_Test(std::int16_t val, const std::string& str) {
  if (val == 1) host::Communicate(str, strClassID);
}

}  // namespace halmoret::components
