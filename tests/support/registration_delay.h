#pragma once
// Keyboard windows made while a ShortRegistrationDelay lives register a few
// milliseconds after loading rather than a second: a test waits for the
// tick itself, never for the clock.

#include <halmoret/forms/application.h>
#include "window/frm_halmoret.h"
#include "window/layout.h"

namespace halmoret::testing {

class ShortRegistrationDelay {
 public:
  static constexpr int Milliseconds = 20;

  ShortRegistrationDelay() { window::FrmHalmoret::setRegistrationDelayForTesting(Milliseconds); }
  ~ShortRegistrationDelay() { window::FrmHalmoret::setRegistrationDelayForTesting(window::layout::TimerInterval); }
  // Runs the event loop past the tick of every window loaded so far: a
  // registration that has not come by then is not coming. (The loop's own
  // timer runs out after theirs, and timers fire in the order they run out.)
  static void runPastTheTick() { forms::runEventLoop(10 * Milliseconds); }

  ShortRegistrationDelay(const ShortRegistrationDelay&) = delete;
  ShortRegistrationDelay& operator=(const ShortRegistrationDelay&) = delete;
};

}  // namespace halmoret::testing
