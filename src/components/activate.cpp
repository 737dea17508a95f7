/*
 * Gives an automation object its own keyboard window and passes the sentence from that window's
 * key to the host. The constructor binds the members of three interfaces, then creates the window,
 * connects the sink and shows it. From then on events come in through the sink, while
 * configuration commands and handle requests reach the window through window().
 */
#include "components/activate.h"

#include <halmoret/automation/window_owner.h>
#include "components/type_library.h"
#include "core/window.h"
#include <halmoret/host/configure_command.h>
#include <halmoret/host/host_interfaces.h>
#include <halmoret/host/host_services.h>
#include <halmoret/host/progids.h>
#include "window/frm_halmoret.h"
#include "window/layout.h"

namespace halmoret::components {

// The identity is looked up before the window exists, so a failure here leaves nothing open.
Activate::Activate() : strClassID(host::GetClassID(host::progid::Publisher)) {
  // The name joins the sink's "frmObj" to the event's name, so they must change together.
  implement(activateInterface(), {{"frmObj_TestActivate", bind(&Activate::frmObj_TestActivate)}});
  implement(host::configurationInterface(), {{"Configure", bind(&Activate::Configuration_Configure)}});
  implement(automation::windowOwnerInterface(), {{"hWnd", bind(&Activate::WindowOwner_hWnd)}});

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
  // Disconnected first, so that unloading sends no event to an object being destroyed.
  frmObj->events().disconnect(&sink_);
  frmObj->unload();
}

// Unloaded with the application: the host hears the keyboard's own error.
window::FrmHalmoret& Activate::window() const {
  if (frmObj->closed()) throw core::windowClosed();
  return *frmObj;
}

std::int32_t Activate::WindowOwner_hWnd() { return static_cast<std::int32_t>(window().nativeHandle()); }

void Activate::Configuration_Configure(const std::string& Data) {
  switch (host::configureCommand(Data)) {
    case host::ConfigureCommand::Visible: window().setVisible(true); break;
    case host::ConfigureCommand::Invisible: window().setVisible(false); break;
    case host::ConfigureCommand::Resize: window().ToggleToolWindow(); break;
    // Ignored without calling window(), so an unknown command raises no error even after the
    // window has closed.
    case host::ConfigureCommand::Unknown: break;
  }
}

void Activate::frmObj_TestActivate(std::int16_t val, const std::string& str) {
  if (val == 1) host::Communicate(str, strClassID);
}

}  // namespace halmoret::components
