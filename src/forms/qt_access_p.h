#pragma once
// For the kit's own tests and benchmarks only, never for a host: the Qt
// widgets behind a form and its controls. Defined and exported by the kit's
// library, where its private classes are known, so that code outside it
// needs none of them (nor, under UBSan's checks, their type information).

#include <QPushButton>
#include <QWidget>
#include <string_view>

#include <halmoret/forms/forms_export.h>
#include "forms/form.h"
#include "forms/widgets_p.h"

namespace halmoret::forms {

// The form's window; nullptr once the form is unloaded.
HALMORET_FORMS_EXPORT QWidget* widgetOf(const Form& form);

// The widget of a frame or button; nullptr for a timer or an unknown name.
HALMORET_FORMS_EXPORT QWidget* widgetOf(const Form& form, std::string_view control);

// Whether a button's caption, as the layout wraps it, lies wholly inside the
// button's contents: no word cut, no line clipped.
inline bool captionFits(const QPushButton& button) {
  const QRect area = captionArea(button);
  return area.contains(button.fontMetrics().boundingRect(area, CaptionFlags, button.text()));
}

}  // namespace halmoret::forms
