#pragma once
// The keyboard window's controls as the keyboard logic sees them
// (core::Frame, core::Button, a timer), over the kit's controls. They check
// nothing themselves: the keyboard's owner refuses a call on a closed
// window before it reaches them (core::windowClosed), and the kit's controls
// of an unloaded form fail with errc::ObjectNotSet.

#include "core/window.h"
#include "forms/form.h"

namespace halmoret::window {

// What frames and buttons have alike: a name, a place and Visible.
template <class Face, class KitControl>
class PlacedFace : public Face {
 public:
  explicit PlacedFace(KitControl& control) : control_(control) {}
  const std::string& name() const override { return control_.name(); }
  std::int32_t left() const override { return control_.geometry().left; }
  std::int32_t top() const override { return control_.geometry().top; }
  std::int32_t width() const override { return control_.geometry().width; }
  std::int32_t height() const override { return control_.geometry().height; }
  bool visible() const override { return control_.visible(); }
  void setVisible(bool visible) override { control_.setVisible(visible); }

 protected:
  KitControl& control_;
};

class FrameFace final : public PlacedFace<core::Frame, forms::Frame> {
 public:
  using PlacedFace::PlacedFace;
  core::Colour backColor() const override { return control_.backColor(); }
  void setBackColor(core::Colour colour) override { control_.setBackColor(colour); }
};

class ButtonFace final : public PlacedFace<core::Button, forms::CommandButton> {
 public:
  using PlacedFace::PlacedFace;
  void setFocus() override { control_.setFocus(); }
};

// A timer has a name and a kind but no place and no Visible.
class TimerFace final : public core::Control {
 public:
  explicit TimerFace(forms::Timer& timer) : timer_(timer) {}
  const std::string& name() const override { return timer_.name(); }
  std::int32_t left() const override { return 0; }
  std::int32_t top() const override { return 0; }
  std::int32_t width() const override { return 0; }
  std::int32_t height() const override { return 0; }
  bool visible() const override { return false; }
  void setVisible(bool visible) override;

 private:
  forms::Timer& timer_;
};

}  // namespace halmoret::window
