#include "window/control_faces.h"

#include <halmoret/automation/error.h>

namespace halmoret::window {

// A timer has no place on the window and no Visible.
void TimerFace::setVisible(bool) {
  throw automation::Error(automation::errc::NoMember, "the timer " + timer_.name() + " has no Visible property");
}

}  // namespace halmoret::window
