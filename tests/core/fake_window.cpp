/*
 * Implements the in-memory window: building it, looking controls up by kind and name, and
 * recording what the logic does to it. Border and size changes go to the log, and a granted focus
 * request overwrites the focused name. A refused one throws before that assignment, so the earlier
 * name survives and tests can see how far a step got.
 */
#include "fake_window.h"

#include <stdexcept>

#include <halmoret/automation/error.h>

namespace halmoret::core::testing {

namespace {

[[noreturn]] void refuseFocus(const std::string& what) {
  throw automation::Error(automation::errc::InvalidCall, what + " cannot take the focus");
}

// The first control that has both the type and the name wins, so a button named like a frame is
// passed over. No match throws, so callers can use the reference unchecked.
template <class T>
T& find(const std::vector<std::unique_ptr<Control>>& controls, const std::string& name) {
  for (const auto& control : controls) {
    if (auto* match = dynamic_cast<T*>(control.get()); match && match->name() == name) return *match;
  }
  throw std::logic_error("fake window has no control " + name);
}

}  // namespace

void FakeButton::setFocus() {
  if (!window_.visible || !visible()) refuseFocus(name());
  window_.focused = name();
}

// Frames are added in the order that framesColoured reports and the tests expect. Their edges
// decide the fitted sizes: the rightmost is 1680 + 1455 = 3135, the lowest action frame ends at
// 960 + 855 = 1815 and frmNext at 2775.
std::unique_ptr<FakeWindow> FakeWindow::designed() {
  auto w = std::make_unique<FakeWindow>();
  w->addTimer("Timer1");
  w->addButton("cmdNext", {1005, 2040, 1215, 615});
  w->addButton("Command1", {1005, 3000, 1215, 375});
  w->addButton("cmdAction4", {1800, 1080, 1215, 615});
  w->addButton("cmdAction3", {240, 1080, 1215, 615});
  w->addButton("cmdAction2", {1800, 120, 1215, 615});
  w->addButton("cmdAction1", {240, 120, 1215, 615});
  w->addFrame("frmAction1", {120, 0, 1455, 855});
  w->addFrame("frmAction2", {1680, 0, 1455, 855});
  w->addFrame("frmAction3", {120, 960, 1455, 855});
  w->addFrame("frmAction4", {1680, 960, 1455, 855});
  w->addFrame("frmNext", {885, 1920, 1455, 855});
  return w;
}

FakeFrame& FakeWindow::addFrame(const std::string& name, Geometry g) {
  controls_.push_back(std::make_unique<FakeFrame>(name, g));
  return static_cast<FakeFrame&>(*controls_.back());
}

// The button keeps a reference to this window to check its visibility, so the window must stay at
// one address while it has buttons.
FakeButton& FakeWindow::addButton(const std::string& name, Geometry g) {
  controls_.push_back(std::make_unique<FakeButton>(*this, name, g));
  return static_cast<FakeButton&>(*controls_.back());
}

void FakeWindow::addTimer(const std::string& name) {
  controls_.push_back(std::make_unique<FakeTimer>(name));
}

FakeFrame& FakeWindow::frame(const std::string& name) { return find<FakeFrame>(controls_, name); }

FakeButton& FakeWindow::button(const std::string& name) { return find<FakeButton>(controls_, name); }

std::vector<std::string> FakeWindow::framesColoured(Colour colour) const {
  std::vector<std::string> names;
  for (const auto& control : controls_) {
    if (auto* f = dynamic_cast<const FakeFrame*>(control.get()); f && f->backColor() == colour) {
      names.push_back(f->name());
    }
  }
  return names;
}

std::vector<Control*> FakeWindow::controls() {
  std::vector<Control*> all;
  for (const auto& control : controls_) all.push_back(control.get());
  return all;
}

void FakeWindow::setFocus() {
  if (!visible) refuseFocus(WindowName);
  focused = WindowName;
}

void FakeWindow::setBorderStyle(std::int16_t style) {
  borderStyle = style;
  log.push_back("border " + std::to_string(style));
}

// Logged even when the value is unchanged, so a repeated fit shows up in full.
void FakeWindow::setWidth(std::int32_t twips) {
  width_ = twips;
  log.push_back("width " + std::to_string(twips));
}

void FakeWindow::setHeight(std::int32_t twips) {
  height_ = twips;
  log.push_back("height " + std::to_string(twips));
}

}  // namespace halmoret::core::testing
