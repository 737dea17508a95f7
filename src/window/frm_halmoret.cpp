#include "window/frm_halmoret.h"

#include <functional>

#include <halmoret/automation/error.h>
#include "forms/virtual_keys.h"
#include "forms/window_style.h"
#include <halmoret/host/host_services.h>
#include "window/control_faces.h"
#include "window/layout.h"

namespace halmoret::window {

using automation::Arg;
using automation::Args;
using automation::Variant;

namespace {

// A call to the host that no caller waits for (a tick, a close request): its
// failure is reported `at` a place named before the call, since the host
// may end the window inside it.
void reportFailure(const std::string& at, const std::function<void()>& hostCall) {
  if (const automation::Status status = automation::guardVoid(hostCall); !status)
    automation::reportUnhandled(status.error(), at);
}

int registrationDelay = layout::TimerInterval;  // milliseconds

}  // namespace

void FrmHalmoret::setRegistrationDelayForTesting(int milliseconds) { registrationDelay = milliseconds; }

FrmHalmoret::FrmHalmoret()
    : form_(std::make_unique<forms::Form>(layout::FormName, layout::Caption, forms::border::FixedDialog,
                                          layout::ClientWidth, layout::ClientHeight)) {
  for (const layout::ControlDesign& design : layout::Controls) {
    const std::string name = design.name;
    switch (design.kind) {
      case forms::ControlKind::Timer: {
        timer1_ = &form_->addTimer(name, registrationDelay);
        timer1_->onTick([this] { Timer1_Timer(); });
        faces_.push_back(std::make_unique<TimerFace>(*timer1_));
        break;
      }
      case forms::ControlKind::CommandButton: {
        forms::CommandButton& button = form_->addButton(name, design.caption, design.geometry, design.tabIndex);
        if (name != core::NextButtonName) button.onClick([this, name] { buttonClick(name); });
        button.onKeyDown([this](std::int16_t keyCode) { buttonKeyDown(keyCode); });
        if (name == core::NextButtonName) button.onKeyUp([this](std::int16_t keyCode) { cmdNext_KeyUp(keyCode); });
        faces_.push_back(std::make_unique<ButtonFace>(button));
        break;
      }
      case forms::ControlKind::Frame: {
        forms::Frame& frame = form_->addFrame(name, design.geometry, layout::FrameColour);
        faces_.push_back(std::make_unique<FrameFace>(frame));
        break;
      }
    }
  }
  form_->onLoad([this] { Form_Load(); });
  form_->presentAsKeyboard(layout::ResourceName);
  form_->onCloseRequest([this] { Form_CloseRequest(); });
}

FrmHalmoret::~FrmHalmoret() = default;

void FrmHalmoret::Init(automation::Bool16 SupportsScanning) {
  m_SupportsScanning = SupportsScanning;
}

std::int16_t FrmHalmoret::DirectedScanning() const {
  return DirectedScanning_;
}

void FrmHalmoret::setDirectedScanning(std::int16_t mode) {
  DirectedScanning_ = mode;
}

const std::string& FrmHalmoret::strClassID() const {
  return strClassID_;
}

void FrmHalmoret::setStrClassID(std::string classId) {
  strClassID_ = std::move(classId);
}

void FrmHalmoret::SendInit() {
  // The one call that reaches the host rather than the kit: a closed window
  // registers nothing.
  if (closed()) throw core::windowClosed();
  host::VKInit(strClassID_);
}

void FrmHalmoret::ToggleToolWindow() {
  const forms::WindowHandle window = form_->nativeHandle();
  const std::int32_t style = forms::GetWindowLongA(window, forms::GWL_EXSTYLE) ^ forms::WS_EX_TOOLWINDOW;
  forms::SetWindowLongA(window, forms::GWL_EXSTYLE, style);
  forms::SetWindowPos(window, 0, 0, 0, 0, 0,
                      forms::SWP_NOSIZE | forms::SWP_NOMOVE | forms::SWP_NOZORDER | forms::SWP_FRAMECHANGED);
}

std::int32_t FrmHalmoret::left() const { return form_->left(); }
std::int32_t FrmHalmoret::top() const { return form_->top(); }
std::int32_t FrmHalmoret::width() const { return form_->width(); }
std::int32_t FrmHalmoret::height() const { return form_->height(); }
void FrmHalmoret::setLeft(std::int32_t twips) { form_->setLeft(twips); }
void FrmHalmoret::setTop(std::int32_t twips) { form_->setTop(twips); }
void FrmHalmoret::setWidth(std::int32_t twips) { form_->setWidth(twips); }
void FrmHalmoret::setHeight(std::int32_t twips) { form_->setHeight(twips); }
bool FrmHalmoret::visible() const { return form_->visible(); }
void FrmHalmoret::setVisible(bool visible) { form_->setVisible(visible); }
void FrmHalmoret::show() { form_->show(); }
void FrmHalmoret::setFocus() { form_->setFocus(); }

void FrmHalmoret::showAtOpeningPlace() {
  setTop(layout::OpenTop);
  setLeft(layout::OpenLeft);
  show();
}
void FrmHalmoret::setBorderStyle(std::int16_t style) { form_->setBorderStyle(style); }

void FrmHalmoret::setHighlightColour(core::Colour colour) { form_->setHighlightColour(colour); }
forms::WindowHandle FrmHalmoret::nativeHandle() const { return form_->nativeHandle(); }

void FrmHalmoret::unload() { form_->unload(); }

bool FrmHalmoret::closed() const { return form_->unloaded(); }

std::vector<core::Control*> FrmHalmoret::controls() {
  std::vector<core::Control*> result;
  result.reserve(faces_.size());
  for (const auto& face : faces_) result.push_back(face.get());
  return result;
}

void FrmHalmoret::Form_Load() {
  if (m_SupportsScanning) timer1_->setEnabled(true);
}

// The close button of the title bar is the user hiding the keyboard, not
// ending it: the window stays loaded for the owner's "Visible", and a
// scanning keyboard leaves the hub's round as with "Invisible".
void FrmHalmoret::Form_CloseRequest() {
  form_->setVisible(false);
  if (!m_SupportsScanning) return;
  reportFailure(where("VKRemoveMe at close request"), [this] { host::VKRemoveMe(strClassID_); });
}

void FrmHalmoret::Timer1_Timer() {
  // One registration per load, whatever its outcome: disabled first, so that
  // a hub that runs the event loop inside VKInit cannot see a second tick. A
  // failed registration is not retried; the host registers the keyboard
  // again with the "Visible" command.
  timer1_->setEnabled(false);
  reportFailure(where("VKInit at Timer1 tick"), [this] { SendInit(); });
}

void FrmHalmoret::buttonClick(const std::string& control) {
  if (control == core::ActionButtonNames[0]) {
    Variant val = std::int16_t{1};
    Variant str = std::string(Sentence);
    if (!m_SupportsScanning) {
      raise("TestActivate", {Arg::byRef(val), Arg::byRef(str)}, "cmdAction1 click");
      return;
    }
    // As any method, the click stops at its first failing step.
    if (DirectedScanning_ == 0 && !raise("Pressed", {}, "cmdAction1 click")) return;
    raise("Test", {Arg::byRef(val), Arg::byRef(str)}, "cmdAction1 click");
    return;
  }
  if (DirectedScanning_ == 0) raise("Pressed", {}, control + " click");
}

void FrmHalmoret::buttonKeyDown(std::int16_t keyCode) {
  // Exactly 1: other nonzero modes (-1, 2) do not navigate.
  if (DirectedScanning_ != 1) return;
  Variant code = keyCode;
  raise("Navigate", {Arg::byRef(code)}, "key-down " + std::to_string(keyCode));
}

void FrmHalmoret::cmdNext_KeyUp(std::int16_t keyCode) {
  if (keyCode == forms::vk::Space) raise("GoNextVK", {}, "cmdNext key-up");
}

bool FrmHalmoret::raise(const char* event, Args args, const std::string& cause) {
  const std::weak_ptr<int> alive = lifetime_;
  const automation::Status status = events_.raise(event, std::move(args));
  if (status) return !alive.expired();
  // The handler may have ended this window; its identity went with it.
  automation::reportUnhandled(status.error(), alive.expired() ? std::string("Halmoret keyboard: ") + event +
                                                                    " handler at " + cause
                                                              : where(std::string(event) + " handler at " + cause));
  return false;
}

std::string FrmHalmoret::where(const std::string& call) const {
  return "Halmoret keyboard " + (strClassID_.empty() ? std::string("(no class ID)") : strClassID_) + ": " + call;
}

}  // namespace halmoret::window
