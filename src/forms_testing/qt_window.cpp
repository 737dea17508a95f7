/*
 * Passes on the widget that widgetOf finds for the form.
 */
#include "forms_testing/qt_window.h"

#include "forms/qt_access_p.h"

namespace halmoret::forms {

QWidget* qtWindowOf(const Form& form) { return widgetOf(form); }

}  // namespace halmoret::forms
