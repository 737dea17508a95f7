/*
 * Decides whether a form may take the desktop's focus, and takes it for a window given by its
 * handle. The host's permission is one flag for the whole process, and it outranks what X11
 * reports.
 */
#include <halmoret/forms/desktop_focus.h>

#include <QGuiApplication>

#include <halmoret/automation/error.h>
#include "forms/desktop_focus_p.h"
#include "forms/form_p.h"
#include "forms/x11_focus_p.h"

namespace halmoret::forms {

namespace {
bool fromOtherApplications = false;
}  // namespace

bool mayTakeDesktopFocus(const QWidget&) {
  if (fromOtherApplications) return true;
  // Null on platforms other than X11, where there is no focus holder to ask about and the answer
  // is yes.
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (!x11 || !x11->connection()) return true;
  return x11ProcessHoldsFocus(x11->connection()) || x11NobodyHoldsFocus(x11->connection());
}

void setFocusFromOtherApplications(bool allowed) { fromOtherApplications = allowed; }

void takeDesktopFocus(std::intptr_t window) {
  Form* form = formFromHandle(window);
  if (!form)
    throw automation::Error(automation::errc::ObjectNotSet,
                            "no window of this process has the handle " + std::to_string(window));
  Form::Impl& impl = FormAccess::impl(*form);
  impl.requireAlive();
  // Refused before anything is asked of the window system, with the same error a hidden button
  // gives.
  if (!impl.widget->isVisible()) throw hiddenFocus("the window " + impl.name, "it is hidden");
  impl.takeDesktopFocus();
}

}  // namespace halmoret::forms
