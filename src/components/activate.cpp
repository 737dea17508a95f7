#include "components/activate.h"

#include "automation/window_owner.h"
#include "components/type_library.h"
#include "host/configure_command.h"
#include "host/host_interfaces.h"
#include "host/host_services.h"
#include "host/progids.h"
#include "window/frm_halmoret.h"
#include "window/layout.h"

namespace halmoret::components {

using automation::Args;
using automation::Variant;

Activate::Activate() : strClassID(host::GetClassID(host::progid::Publisher)) {
  implement(activateInterface(), {{"frmObj_TestActivate", [this](Args& a) {
                                     frmObj_TestActivate(a[0].get().toI2(), a[1].get().toString());
                                     return Variant();
                                   }}});
  implement(host::configurationInterface(),
            {{"Configure", [this](Args& a) { return Configuration_Configure(a[0].get().toString()), Variant(); }}});
  implement(automation::windowOwnerInterface(),
            {{"hWnd", [this](Args&) { return Variant(static_cast<std::int32_t>(frmObj->nativeHandle())); }}});

  frmObj = std::make_unique<window::FrmHalmoret>();
  frmObj->events().connect(&sink_);
  // Without scanning the window starts no registration timer, and its key
  // One raises TestActivate. At this height only rows 1 and 2 are in view.
  frmObj->Init(automation::False);
  frmObj->setHeight(window::layout::ActivateHeight);
  frmObj->setWidth(window::layout::ActivateWidth);
  frmObj->showAtOpeningPlace();
}

Activate::~Activate() {
  frmObj->events().disconnect(&sink_);
  frmObj->unload();
}

void Activate::Configuration_Configure(const std::string& Data) {
  switch (host::configureCommand(Data)) {
    case host::ConfigureCommand::Visible: frmObj->setVisible(true); break;
    case host::ConfigureCommand::Invisible: frmObj->setVisible(false); break;
    case host::ConfigureCommand::Resize: frmObj->ToggleToolWindow(); break;
    case host::ConfigureCommand::Unknown: break;
  }
}

void Activate::frmObj_TestActivate(std::int16_t val, const std::string& str) {
  if (val == 1) host::Communicate(str, strClassID);
}

}  // namespace halmoret::components
