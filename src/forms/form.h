#pragma once
// The window kit: a form (top-level window) with frames, command buttons and
// timers, positioned and sized in twips. Only the kit's .cpp files know Qt.
// The kit's own and the keyboard window's (src/window, inside the module):
// not installed, since a host needs only forms/application.h.
//
// A form loads at the first change of its position or size, or when it is
// first shown; its load handler runs then, once. After unload() the form and
// its controls are gone: every call on them throws automation::Error
// (errc::ObjectNotSet), while the C++ objects stay valid until the Form is
// destroyed. Handlers run on the GUI thread; a handler that throws is reported
// through automation::reportUnhandled, since no caller is waiting for it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <halmoret/automation/window_values.h>
#include <halmoret/forms/forms_export.h>
#include "forms/twips.h"

namespace halmoret::forms {

using automation::Colour;
using automation::ControlKind;
namespace border = automation::border;

using WindowHandle = std::intptr_t;  // 0 is no window

// Non-client metrics of every form, whatever its border style and whatever
// decorations a window manager adds: outer size = client size + these.
inline constexpr Twips NonClientWidth = 90;    // 45 each side
inline constexpr Twips NonClientHeight = 330;  // caption and borders
inline constexpr Twips BorderThickness = NonClientWidth / 2;

struct Rect {
  Twips left = 0;
  Twips top = 0;
  Twips width = 0;
  Twips height = 0;
};

class HALMORET_FORMS_EXPORT Control {
 public:
  virtual ~Control() = default;
  virtual ControlKind kind() const = 0;
  virtual const std::string& name() const = 0;
};

// A control with a place on the form.
class HALMORET_FORMS_EXPORT VisibleControl : public Control {
 public:
  virtual Rect geometry() const = 0;
  // The control's own Visible setting; true even while the form is hidden.
  virtual bool visible() const = 0;
  virtual void setVisible(bool visible) = 0;
};

// A plain coloured rectangle without caption.
class HALMORET_FORMS_EXPORT Frame : public VisibleControl {
 public:
  ControlKind kind() const final { return ControlKind::Frame; }
  virtual Colour backColor() const = 0;
  virtual void setBackColor(Colour colour) = 0;
};

// A push button. Enter clicks it on press, Space on release, a mouse click as
// usual; key-down and key-up reach their handlers with virtual-key codes
// either way (key-down first, then the click for Enter).
class HALMORET_FORMS_EXPORT CommandButton : public VisibleControl {
 public:
  ControlKind kind() const final { return ControlKind::CommandButton; }
  virtual const std::string& caption() const = 0;
  virtual std::int16_t tabIndex() const = 0;
  // Fails with errc::InvalidCall while the button or its form is hidden.
  virtual void setFocus() = 0;
  virtual void onClick(std::function<void()> handler) = 0;
  virtual void onKeyDown(std::function<void(std::int16_t keyCode)> handler) = 0;
  virtual void onKeyUp(std::function<void(std::int16_t keyCode)> handler) = 0;
};

// Ticks every interval while enabled.
class HALMORET_FORMS_EXPORT Timer : public Control {
 public:
  ControlKind kind() const final { return ControlKind::Timer; }
  virtual int interval() const = 0;  // milliseconds
  virtual void setInterval(int milliseconds) = 0;
  virtual bool enabled() const = 0;
  virtual void setEnabled(bool enabled) = 0;
  virtual void onTick(std::function<void()> handler) = 0;
};

class HALMORET_FORMS_EXPORT Form {
 public:
  // Needs a running Qt application (see forms/application.h). The outer size
  // starts at the client size plus the non-client metrics.
  Form(std::string name, std::string caption, std::int16_t borderStyle, Twips clientWidth,
       Twips clientHeight);
  ~Form();
  Form(const Form&) = delete;
  Form& operator=(const Form&) = delete;

  // Controls are added in declaration order; later frames lie behind every
  // button, whatever the order.
  Frame& addFrame(std::string name, Rect geometry, Colour backColor);
  CommandButton& addButton(std::string name, std::string caption, Rect geometry, std::int16_t tabIndex);
  Timer& addTimer(std::string name, int intervalMilliseconds);

  const std::vector<Control*>& controls() const;
  // The first control named exactly `name`; nullptr when there is none.
  Control* find(std::string_view name) const;

  const std::string& name() const;
  const std::string& caption() const;

  std::int16_t borderStyle() const;
  // 2 or 3; anything else fails with errc::InvalidCall.
  void setBorderStyle(std::int16_t style);

  // Outer position and size in twips; the first change loads the form.
  Twips left() const;
  Twips top() const;
  Twips width() const;
  Twips height() const;
  void setLeft(Twips value);
  void setTop(Twips value);
  void setWidth(Twips value);
  void setHeight(Twips value);

  bool visible() const;
  void setVisible(bool visible);  // true loads the form
  void show();                    // modeless
  // Activates the form; fails with errc::InvalidCall while it is hidden.
  void setFocus();

  bool loaded() const;
  bool unloaded() const;
  void onLoad(std::function<void()> handler);
  // The window system asks to close the form (its title bar's close button,
  // the window manager): the handler runs soon after, apart from the request,
  // and the form stays loaded. A form without this handler unloads instead.
  void onCloseRequest(std::function<void()> handler);
  void unload();

  // Before the form is first shown: its window is an on-screen keyboard's.
  // It stays above ordinary windows, has no task-bar or pager entry and no
  // minimize or maximize, and `resourceName` names it for window-manager
  // rules (on X11 the WM_CLASS instance and the window role; the class is the
  // caption). The tool-window style still applies on top of this.
  void presentAsKeyboard(std::string resourceName);
  // The frame colour that marks a highlighted key. Frames of this colour,
  // and the buttons they surround, are selected for assistive technology,
  // and each change is announced; until it is set, none is.
  void setHighlightColour(Colour colour);

  // Valid from construction until unload; see forms/window_style.h.
  WindowHandle nativeHandle() const;

  struct Impl;

 private:
  friend struct FormAccess;  // the kit's own code, through forms/form_p.h
  std::unique_ptr<Impl> impl_;
};

// The form whose native handle is `window`; nullptr for an unknown handle,
// as after the form's unload.
HALMORET_FORMS_EXPORT Form* formFromHandle(WindowHandle window);

}  // namespace halmoret::forms
