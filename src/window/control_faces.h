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

// What frames and buttons have alike: a name, a place and Visible.
template <class Face, class KitControl>
class PlacedFace : public Face {
 public:
  PlacedFace(const forms::Form& form, KitControl& control) : form_(form), control_(control) {}
  const std::string& name() const override { return open().name(); }
  std::int32_t left() const override { return open().geometry().left; }
  std::int32_t top() const override { return open().geometry().top; }
  std::int32_t width() const override { return open().geometry().width; }
  std::int32_t height() const override { return open().geometry().height; }
  bool visible() const override { return open().visible(); }
  void setVisible(bool visible) override { open().setVisible(visible); }

 protected:
  KitControl& open() const {
    requireOpen(form_);
    return control_;
  }

 private:
  const forms::Form& form_;
  KitControl& control_;
};

class FrameFace final : public PlacedFace<core::Frame, forms::Frame> {
 public:
  using PlacedFace::PlacedFace;
  core::Colour backColor() const override { return open().backColor(); }
  void setBackColor(core::Colour colour) override { open().setBackColor(colour); }
};

class ButtonFace final : public PlacedFace<core::Button, forms::CommandButton> {
 public:
  using PlacedFace::PlacedFace;
  void setFocus() override { open().setFocus(); }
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
