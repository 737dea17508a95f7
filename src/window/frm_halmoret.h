#pragma once
// The keyboard window frmHalmoret: five frames, six buttons and a timer, the
// owner's three pieces of state, the registration with the hub one second
// after loading, and the events the owner handles, raised synchronously
// through events():
//   1 Reset, 2 Pressed, 3 Navigate(&KeyCode i2), 4 GoNextVK,
//   5 Test(&val i2, &str s), 6 TestActivate(&val i2, &str s)
// A close request from the window system hides the window; a scanning
// window then tells the hub (VKRemoveMe), as the "Invisible" command does.
// It is the core::Window the keyboard logic works on. After unload() every
// call that reaches the window kit fails with the kit's errc::ObjectNotSet
// (its owner refuses a host's call on a closed window before, once, with
// core::windowClosed()); the object and the owner's state stay valid for
// whoever still holds it.

#include <memory>
#include <string>
#include <vector>

#include <halmoret/automation/events.h>
#include <halmoret/automation/variant.h>
#include "core/window.h"
#include "forms/form.h"

namespace halmoret::window {

class FrmHalmoret final : public core::Window {
 public:
  // The sentence key One sends.
  static constexpr const char* Sentence = "όλοι μόνος πάντα άγγελος";

  FrmHalmoret();
  ~FrmHalmoret() override;

  // The delay from loading to the registration with the hub, for windows
  // made from now on: layout::TimerInterval unless a test shortens it, so
  // that its rows need not wait a second for the tick.
  static void setRegistrationDelayForTesting(int milliseconds);
  FrmHalmoret(const FrmHalmoret&) = delete;
  FrmHalmoret& operator=(const FrmHalmoret&) = delete;

  // Before the first load: whether the owner cooperates with the scanner.
  void Init(automation::Bool16 SupportsScanning);
  std::int16_t DirectedScanning() const override;
  void setDirectedScanning(std::int16_t mode) override;
  const std::string& strClassID() const;
  void setStrClassID(std::string classId);

  // Registers with the hub: VKInit(1, "1.2.3.4. ", strClassID).
  void SendInit();
  // Flips WS_EX_TOOLWINDOW; two calls restore the window.
  void ToggleToolWindow();

  // Outer geometry in twips; the first change loads the window.
  std::int32_t left() const;
  std::int32_t top() const;
  std::int32_t width() const override;
  std::int32_t height() const override;
  void setLeft(std::int32_t twips);
  void setTop(std::int32_t twips);
  void setWidth(std::int32_t twips) override;
  void setHeight(std::int32_t twips) override;

  bool visible() const;
  void setVisible(bool visible);
  void show();  // modeless
  // Where a component opens the window: top, then left (which loads the
  // window if nothing has yet), then shown modeless.
  void showAtOpeningPlace();
  void setFocus() override;
  void setBorderStyle(std::int16_t style) override;
  void setHighlightColour(core::Colour colour) override;
  forms::WindowHandle nativeHandle() const;

  // Idempotent; the window is closed afterwards.
  void unload();
  bool closed() const;

  automation::EventSource& events() { return events_; }

  // Every control, declaration order.
  std::vector<core::Control*> controls() override;

  // The kit's form, for scripted input and state (forms_testing/scripted_input.h).
  forms::Form& form() { return *form_; }
  const forms::Form& form() const { return *form_; }

 private:
  void Form_Load();
  void Form_CloseRequest();
  void Timer1_Timer();
  void buttonClick(const std::string& control);
  void buttonKeyDown(std::int16_t keyCode);
  void cmdNext_KeyUp(std::int16_t keyCode);
  // Raises `event`; a handler's failure has no caller, so it is reported.
  // False when the handler failed or ended this window: stop there.
  bool raise(const char* event, automation::Args args, const std::string& cause);
  std::string where(const std::string& call) const;

  std::unique_ptr<forms::Form> form_;
  forms::Timer* timer1_ = nullptr;
  std::vector<std::unique_ptr<core::Control>> faces_;
  automation::EventSource events_;
  automation::Bool16 m_SupportsScanning = automation::False;
  std::int16_t DirectedScanning_ = 0;
  std::string strClassID_;
  // Expires with the object: a handler may release the last reference to
  // the window while the window is raising its event.
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);
};

}  // namespace halmoret::window
