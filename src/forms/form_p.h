#pragma once
// Inside the kit: a form's state behind its public face, over its Qt widget.
// Only the kit's .cpp files (and tests, through forms/qt_access_p.h) include
// this; no host does.

#include <QPointF>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <halmoret/automation/error.h>
#include "forms/form.h"
#include "forms/widgets_p.h"

namespace halmoret::forms {

class ButtonImpl;

// Not exported, though nested in an exported class: the kit's own, but for
// the two members the scripted input calls.
struct HALMORET_FORMS_NO_EXPORT Form::Impl {
  enum class State { Designed, Loaded, Unloaded };

  Impl(std::string name, std::string caption, std::int16_t borderStyle, Twips width, Twips height);
  ~Impl();

  // Throws errc::ObjectNotSet once the form is unloaded.
  HALMORET_FORMS_EXPORT void requireAlive() const;
  void ensureLoaded();
  void unload();
  // What the window system's close request comes to; see onCloseRequest.
  void closeRequested();

  double dpiX() const;
  double dpiY() const;
  // Both at once: finding the screen of a form not yet shown costs more than
  // placing a control on it.
  QPointF dpi() const;
  void applyGeometry();
  // The outer geometry in twips, read back from the widget where the user or
  // the window system moved or resized it.
  Rect outerGeometry() const;
  void setOuter(Rect outer);
  // One side or extent of the outer geometry; changing it keeps the rest.
  Twips outerPart(Twips Rect::*part) const;
  void setOuterPart(Twips Rect::*part, Twips value);

  // What a scan step asks of the form: a shown control of it focused inside
  // the window, and the desktop's focus taken where mayTakeDesktopFocus
  // allows, unless the form is the active window already with a shown
  // control focused and the window system agrees (see holdsFocus): the
  // host's scanner asks at every step, and raising is not free (some
  // platforms log each time).
  void activate();
  // The form's focused control, or the form itself where it has none shown.
  void focusInside();
  // Raises and activates it whatever Qt believes and whichever application
  // holds the desktop's focus: after a change that the window system has
  // not reported yet, or when the host asks for it.
  void takeDesktopFocus();
  // Shows a window minimized by the window system again.
  void restoreIfMinimized();

  HALMORET_FORMS_EXPORT bool toolWindow() const;
  void setToolWindow(bool on);

  Form* form = nullptr;  // the public face
  std::string name;
  std::string caption;
  std::int16_t borderStyle;
  Rect outer;  // as last set; outerGeometry() is what it is now
  State state = State::Designed;
  std::function<void()> loadHandler;
  std::function<void()> closeRequestHandler;
  std::int32_t exStyle = 0;
  std::string keyboardResource;          // empty for an ordinary window
  std::optional<Colour> highlightColour;  // see Form::setHighlightColour
  bool highlightAnnouncementPending = false;
  bool iconic = false;  // minimized by an X11 window manager (window_manager.cpp)
  WindowHandle handle = 0;
  std::vector<std::unique_ptr<Control>> owned;
  std::vector<Control*> controls;
  std::vector<ButtonImpl*> buttons;   // declaration order
  std::vector<ButtonImpl*> tabOrder;  // by tab index
  QPointer<FormWidget> widget;
};

// The failure of setFocus on `target` while it or its window is hidden.
automation::Error hiddenFocus(const std::string& target, const std::string& why);

// The state behind a form, for the kit's own files: the keyboard window,
// which sees only forms/form.h, cannot reach it.
struct FormAccess {
  static Form::Impl& impl(const Form& form) { return *form.impl_; }
};

}  // namespace halmoret::forms
