/*
 * Takes the window from the form's implementation. A control is tried as a frame, then as a
 * button; a null find result fails both casts.
 */
#include "forms/qt_access_p.h"

#include "forms/controls_p.h"
#include "forms/form_p.h"

namespace halmoret::forms {

QWidget* widgetOf(const Form& form) { return FormAccess::impl(form).widget; }

QWidget* widgetOf(const Form& form, std::string_view control) {
  Control* c = form.find(control);
  if (auto* frame = dynamic_cast<FrameImpl*>(c)) return frame->widget();
  if (auto* button = dynamic_cast<ButtonImpl*>(c)) return button->widget();
  return nullptr;
}

}  // namespace halmoret::forms
