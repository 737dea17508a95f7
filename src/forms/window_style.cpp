/*
 * Each function resolves the handle to a form; SetWindowLongA only stores the style, and a later
 * SetWindowPos with SWP_FRAMECHANGED turns its tool-window bit into the form's state.
 */
#include "forms/window_style.h"

#include "forms/form_p.h"
#include "forms/handle_table_p.h"

namespace halmoret::forms {

std::int32_t GetWindowLongA(WindowHandle window, std::int32_t index) {
  Form::Impl* form = formOfHandle(window);
  if (!form || index != GWL_EXSTYLE) return 0;
  return form->exStyle;
}

std::int32_t SetWindowLongA(WindowHandle window, std::int32_t index, std::int32_t value) {
  Form::Impl* form = formOfHandle(window);
  if (!form || index != GWL_EXSTYLE) return 0;
  // Since 0 can also be the previous style, a 0 result alone does not prove failure.
  const std::int32_t previous = form->exStyle;
  form->exStyle = value;
  return previous;
}

std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y, int cx, int cy,
                          std::uint32_t flags) {
  Form::Impl* form = formOfHandle(window);
  if (!form) return 0;
  if (flags & SWP_FRAMECHANGED) form->setToolWindow((form->exStyle & WS_EX_TOOLWINDOW) != 0);
  if (!(flags & SWP_NOMOVE) || !(flags & SWP_NOSIZE)) {
    // Starts from the current rectangle, in twips, so the half whose flag forbids a change is
    // passed back unconverted.
    Rect r = form->outerGeometry();
    if (!(flags & SWP_NOMOVE)) {
      r.left = pixelsToTwips(x, form->dpiX());
      r.top = pixelsToTwips(y, form->dpiY());
    }
    if (!(flags & SWP_NOSIZE)) {
      r.width = pixelsToTwips(cx, form->dpiX());
      r.height = pixelsToTwips(cy, form->dpiY());
    }
    form->setOuter(r);
  }
  // A nonzero insertAfter leaves the stacking as it is, yet the call still returns 1.
  if (!(flags & SWP_NOZORDER) && insertAfter == 0) form->widget->raise();
  return 1;
}

}  // namespace halmoret::forms
