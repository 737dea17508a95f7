#include <halmoret/forms/application_c.h>

#include <memory>

#include "automation/halmoret_c_p.h"
#include <halmoret/forms/application.h>

namespace {

std::unique_ptr<halmoret::forms::Application> opened;

}  // namespace

extern "C" {

int32_t halmoret_application_open(int* argc, char** argv) {
  using namespace halmoret::automation;
  return c::run([&] {
    c::requireArgument(argc, "halmoret_application_open", "argc");
    c::requireArgument(argv, "halmoret_application_open", "argv");
    if (*argc < 1) throw Error(errc::InvalidCall, "halmoret_application_open: argc is below 1, argv[0] is needed");
    if (!opened) opened = std::make_unique<halmoret::forms::Application>(*argc, argv);
  });
}

void halmoret_application_close(void) { opened.reset(); }

void halmoret_run_event_loop(int milliseconds) { halmoret::forms::runEventLoop(milliseconds); }

}  // extern "C"
