#include "components/activate.h"

#include "automation/window_owner.h"
#include "components/type_library.h"
#include "host/host_interfaces.h"
#include "host/host_services.h"
#include "host/progids.h"
#include "window/frm_halmoret.h"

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
  frmObj->setHeight(2235);
  frmObj->setWidth(3315);
  frmObj->setTop(100);
  frmObj->setLeft(1000);
  frmObj->show();
}

Activate::~Activate() {
  frmObj->events().disconnect(&sink_);
  frmObj->unload();
}

void Activate::Configuration_Configure(const std::string& Data) {
  if (Data == "Visible")
    frmObj->setVisible(true);
  else if (Data == "Invisible")
    frmObj->setVisible(false);
  else if (Data == "Resize")
    frmObj->ToggleToolWindow();
}

void Activate::frmObj_TestActivate(std::int16_t val, const std::string& str) {
  if (val == 1) host::Communicate(str, strClassID);
}

}  // namespace halmoret::components
