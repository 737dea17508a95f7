/*
 * Gives C callers one process-wide application to open, pump, post to and close, held in `opened`.
 * Opening and pumping throw inside c::run, posting hands its outcome to c::record, and closing
 * reports nothing.
 */
#include <halmoret/forms/application_c.h>

#include <QCoreApplication>
#include <utility>

#include "automation/halmoret_c_p.h"
#include "forms/application_p.h"
#include <halmoret/forms/application.h>

namespace {

// Never destroyed at exit: a host that returns from main without closing
// would otherwise end Qt's application after Qt's own statics are gone.
halmoret::forms::Application* opened = nullptr;

}  // namespace

extern "C" {

int32_t halmoret_application_open(int* argc, char** argv) {
  using namespace halmoret::automation;
  return c::run([&] {
    c::requireArgument(argc, "halmoret_application_open", "argc");
    c::requireArgument(argv, "halmoret_application_open", "argv");
    if (*argc < 1) throw Error(errc::InvalidCall, "halmoret_application_open: argc is below 1, argv[0] is needed");
    // Opening again while one is open succeeds and leaves the first in place; the new arguments
    // are checked but otherwise unused.
    if (!opened) opened = new halmoret::forms::Application(*argc, argv);
  });
}

void halmoret_application_close(void) {
  // The pointer is cleared before the destructor runs, so a close made from within that destructor
  // finds nothing to delete a second time.
  if (opened && halmoret::automation::c::mayProceed()) delete std::exchange(opened, nullptr);
}

int32_t halmoret_run_event_loop(int milliseconds) {
  using namespace halmoret::automation;
  return c::run([&] {
    // runEventLoop would return silently in both cases; checking here turns them into an error for
    // the caller.
    if (!QCoreApplication::instance() || halmoret::forms::applicationClosing())
      throw Error(errc::InvalidCall, "halmoret_run_event_loop: no application is open");
    halmoret::forms::runEventLoop(milliseconds);
  });
}

int32_t halmoret_application_post(void (*function)(void* context), void* context) {
  using namespace halmoret::automation;
  if (!function) return c::record(Error(errc::InvalidCall, "halmoret_application_post: function is NULL"));
  // Only the pointer is captured: what `context` points to must last until the function has run.
  if (!halmoret::forms::postToApplicationThread([function, context] { function(context); }))
    return c::record(Error(errc::InvalidCall, "halmoret_application_post: no application is open"));
  return c::record(Done{});
}

}  // extern "C"
