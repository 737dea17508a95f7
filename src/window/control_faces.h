#pragma once
// The keyboard window's controls as the keyboard logic sees them
// (core::Frame, core::Button, a timer), over the kit's controls. Every call
// fails with errc::ObjectNotSet once the window is closed.

#include "core/window.h"
#include "forms/form.h"

namespace halmoret::window {

// Throws errc::ObjectNotSet "the keyboard window is closed" once `form` is
// unloaded.
void requireOpen(const forms::Form& form);

class FrameFace final : public core::Frame {
 public:
  FrameFace(const forms::Form& form, forms::Frame& frame) : form_(form), frame_(frame) {}
  const std::string& name() const override;
  std::int32_t left() const override;
  std::int32_t top() const override;
  std::int32_t width() const override;
  std::int32_t height() const override;
  bool visible() const override;
  void setVisible(bool visible) override;
  core::Colour backColor() const override;
  void setBackColor(core::Colour colour) override;

 private:
  const forms::Form& form_;
  forms::Frame& frame_;
};

class ButtonFace final : public core::Button {
 public:
  ButtonFace(const forms::Form& form, forms::CommandButton& button) : form_(form), button_(button) {}
  const std::string& name() const override;
  std::int32_t left() const override;
  std::int32_t top() const override;
  std::int32_t width() const override;
  std::int32_t height() const override;
  bool visible() const override;
  void setVisible(bool visible) override;
  void setFocus() override;

 private:
  const forms::Form& form_;
  forms::CommandButton& button_;
};

// A timer has a name and a kind but no place and no Visible.
class TimerFace final : public core::Control {
 public:
  TimerFace(const forms::Form& form, forms::Timer& timer) : form_(form), timer_(timer) {}
  core::ControlKind kind() const override { return core::ControlKind::Timer; }
  const std::string& name() const override;
  std::int32_t left() const override;
  std::int32_t top() const override;
  std::int32_t width() const override;
  std::int32_t height() const override;
  bool visible() const override;
  void setVisible(bool visible) override;

 private:
  const forms::Form& form_;
  forms::Timer& timer_;
};

}  // namespace halmoret::window
