#pragma once
// An in-memory keyboard window for the logic's tests: the controls of the
// designed window in declaration order, focus that a hidden window or button
// refuses, and a log of the window-level changes in the order they happen.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/window.h"

namespace halmoret::core::testing {

inline constexpr Colour DesignBackColor = 0x00C0C0FF;
inline constexpr const char* WindowName = "frmHalmoret";

struct Geometry {
  std::int32_t left = 0, top = 0, width = 0, height = 0;
};

class FakeWindow;

// What frames and buttons have alike: a name, a place and Visible.
template <class Base>
class FakePlaced : public Base {
 public:
  FakePlaced(std::string name, Geometry g) : name_(std::move(name)), g_(g) {}
  const std::string& name() const override { return name_; }
  std::int32_t left() const override { return g_.left; }
  std::int32_t top() const override { return g_.top; }
  std::int32_t width() const override { return g_.width; }
  std::int32_t height() const override { return g_.height; }
  bool visible() const override { return visible_; }
  void setVisible(bool visible) override { visible_ = visible; }

 private:
  std::string name_;
  Geometry g_;
  bool visible_ = true;
};

class FakeFrame final : public FakePlaced<Frame> {
 public:
  using FakePlaced::FakePlaced;
  Colour backColor() const override { return colour_; }
  void setBackColor(Colour colour) override { colour_ = colour; }

 private:
  Colour colour_ = DesignBackColor;
};

class FakeButton final : public FakePlaced<Button> {
 public:
  FakeButton(FakeWindow& window, std::string name, Geometry g) : FakePlaced(std::move(name), g), window_(window) {}
  void setFocus() override;

 private:
  FakeWindow& window_;
};

class FakeTimer final : public Control {
 public:
  explicit FakeTimer(std::string name) : name_(std::move(name)) {}
  const std::string& name() const override { return name_; }
  std::int32_t left() const override { return 0; }
  std::int32_t top() const override { return 0; }
  std::int32_t width() const override { return 0; }
  std::int32_t height() const override { return 0; }
  bool visible() const override { return false; }
  void setVisible(bool) override {}

 private:
  std::string name_;
};

class FakeWindow final : public Window {
 public:
  // An empty window; add controls with the three adders.
  FakeWindow() = default;
  // The designed keyboard window: twelve controls.
  static std::unique_ptr<FakeWindow> designed();

  FakeFrame& addFrame(const std::string& name, Geometry g);
  FakeButton& addButton(const std::string& name, Geometry g);
  void addTimer(const std::string& name);

  FakeFrame& frame(const std::string& name);    // first frame of that name
  FakeButton& button(const std::string& name);  // first button of that name
  // Names of the frames, in declaration order, whose back colour is `colour`.
  std::vector<std::string> framesColoured(Colour colour) const;

  std::vector<Control*> controls() override;
  void setFocus() override;
  void setBorderStyle(std::int16_t style) override;
  std::int32_t width() const override { return width_; }
  std::int32_t height() const override { return height_; }
  void setWidth(std::int32_t twips) override;
  void setHeight(std::int32_t twips) override;
  std::int16_t DirectedScanning() const override { return directedScanning_; }
  void setDirectedScanning(std::int16_t mode) override { directedScanning_ = mode; }
  void setHighlightColour(Colour colour) override { highlightColour = colour; }

  bool visible = true;
  std::int16_t borderStyle = 3;
  std::optional<Colour> highlightColour;
  // Name of the control that last took focus, WindowName for the window
  // itself, empty before any focus request succeeded.
  std::string focused;
  // "border 2", "width 3335", "height 3195", ... in call order.
  std::vector<std::string> log;

 private:
  std::vector<std::unique_ptr<Control>> controls_;
  std::int32_t width_ = 0;
  std::int32_t height_ = 0;
  std::int16_t directedScanning_ = 0;
};

}  // namespace halmoret::core::testing
