#include "window/control_faces.h"

#include <halmoret/automation/error.h>

namespace halmoret::window {

using automation::Error;
namespace errc = automation::errc;

void requireOpen(const forms::Form& form) {
  if (form.unloaded()) throw Error(errc::ObjectNotSet, "the keyboard window is closed");
}

const std::string& TimerFace::name() const {
  requireOpen(form_);
  return timer_.name();
}
// A timer has no place on the window.
std::int32_t TimerFace::left() const { return requireOpen(form_), 0; }
std::int32_t TimerFace::top() const { return requireOpen(form_), 0; }
std::int32_t TimerFace::width() const { return requireOpen(form_), 0; }
std::int32_t TimerFace::height() const { return requireOpen(form_), 0; }
bool TimerFace::visible() const { return requireOpen(form_), false; }
void TimerFace::setVisible(bool) {
  requireOpen(form_);
  throw Error(errc::NoMember, "the timer " + timer_.name() + " has no Visible property");
}

}  // namespace halmoret::window
