#pragma once
// The face of the keyboard window that the keyboard logic sees: controls it
// can walk in declaration order, tell apart (asFrame, asButton) and find by
// name.
// Geometry is in twips. Operations that cannot be carried out (focus on a
// hidden window or control, a window that is gone) throw automation::Error.

#include <cstdint>
#include <string>
#include <vector>

#include <halmoret/automation/error.h>
#include <halmoret/automation/window_values.h>

namespace halmoret::core {

using automation::Colour;

class Frame;
class Button;

class Control {
 public:
  virtual ~Control() = default;
  // This control as a frame or a button, null when it is not one (a timer):
  // the scan step walks the controls several times, and a dynamic_cast each
  // costs more than the rest of the walk.
  virtual Frame* asFrame() { return nullptr; }
  virtual Button* asButton() { return nullptr; }
  virtual const std::string& name() const = 0;
  virtual std::int32_t left() const = 0;
  virtual std::int32_t top() const = 0;
  virtual std::int32_t width() const = 0;
  virtual std::int32_t height() const = 0;
  virtual bool visible() const = 0;
  virtual void setVisible(bool visible) = 0;
};

class Frame : public Control {
 public:
  Frame* asFrame() final { return this; }
  virtual Colour backColor() const = 0;
  virtual void setBackColor(Colour colour) = 0;
};

class Button : public Control {
 public:
  Button* asButton() final { return this; }
  virtual void setFocus() = 0;
};

// The error of a host's call on a keyboard whose window is closed: its
// owner checks once per call, before the call reaches the window.
automation::Error windowClosed();

class Window {
 public:
  virtual ~Window() = default;
  // Every control, declaration order.
  virtual std::vector<Control*> controls() = 0;

  virtual void setFocus() = 0;
  // automation::border::Sizable or FixedDialog.
  virtual void setBorderStyle(std::int16_t style) = 0;
  // Outer size, border and caption included.
  virtual std::int32_t width() const = 0;
  virtual std::int32_t height() const = 0;
  virtual void setWidth(std::int32_t twips) = 0;
  virtual void setHeight(std::int32_t twips) = 0;

  // The frame colour that marks a highlighted key, for assistive technology.
  virtual void setHighlightColour(Colour colour) = 0;

  // The directed-scanning mode as the host last gave it.
  virtual std::int16_t DirectedScanning() const = 0;
  virtual void setDirectedScanning(std::int16_t mode) = 0;
};

}  // namespace halmoret::core
