#pragma once
// For the kit's own tests and benchmarks only, never for a host: the Qt
// widgets behind a form and its controls.

#include <QPushButton>
#include <QWidget>
#include <string_view>

#include "forms/controls_p.h"
#include "forms/form_p.h"

namespace halmoret::forms {

inline QWidget* widgetOf(const Form& form) { return FormAccess::impl(form).widget; }

// The widget of a frame or button; nullptr for a timer or an unknown name.
inline QWidget* widgetOf(const Form& form, std::string_view control) {
  Control* c = form.find(control);
  if (auto* frame = frameImpl(c)) return frame->widget();
  if (auto* button = buttonImpl(c)) return button->widget();
  return nullptr;
}

// Whether a button's caption, as the layout wraps it, lies wholly inside the
// button's contents: no word cut, no line clipped.
inline bool captionFits(const QPushButton& button) {
  const QRect area = captionArea(button);
  return area.contains(button.fontMetrics().boundingRect(area, CaptionFlags, button.text()));
}

}  // namespace halmoret::forms
