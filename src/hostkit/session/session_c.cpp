// The session's C face: the configuration read member by member, as far as
// its size says, and the session behind an opaque handle.
#include <halmoret/hostkit/session_c.h>

#include <cstddef>

#include "automation/halmoret_c_p.h"
#include <halmoret/automation/error.h>
#include <halmoret/hostkit/session.h>
#include "hostkit/settings_c_p.h"
#include "hostkit/size_first_p.h"

// Holds the session by value, so deleting the handle runs the session's own shutdown.
struct halmoret_session {
  halmoret::hostkit::Session session;
};

namespace halmoret::hostkit {

namespace {

using automation::Error;
namespace c = automation::c;

// The configuration as this library knows it, every member in order; a
// caller of the first version fills up to `settings`.
const SizedLayout configLayout{
    "config->size",
    "halmoret_session_config",
    {HALMORET_SIZED_MEMBER(halmoret_session_config, size), HALMORET_SIZED_MEMBER(halmoret_session_config, settings),
     HALMORET_SIZED_MEMBER(halmoret_session_config, on_line),
     HALMORET_SIZED_MEMBER(halmoret_session_config, on_sentence),
     HALMORET_SIZED_MEMBER(halmoret_session_config, context)},
    offsetof(halmoret_session_config, settings) + sizeof(void*),
    sizeof(halmoret_session_config)};

// Holds only while context is the last member: a pointer added after it makes the struct larger
// than context's end, and the build stops until this line and the layout are looked at again.
static_assert(offsetof(halmoret_session_config, context) + sizeof(void*) == sizeof(halmoret_session_config),
              "a member added to halmoret_session_config is listed in configLayout");

// The caller's configuration read no further than its size: what an older,
// smaller one has no room for stays NULL.
halmoret_session_config known(const halmoret_session_config* given, const char* function) {
  // Only size is read before the check, so the caller must have set it, however old its struct is.
  const std::size_t size = given->size;
  requireWholeMembers(configLayout, size, function);
  // The copy starts from a zeroed struct, which is what makes the members beyond the caller's size
  // NULL.
  return readUpTo(given, size, halmoret_session_config{});
}

// The lambdas copy the function pointer and the context, not the config, so the caller's struct
// may go once the session is open. What context points to must last as long as the session can
// still call back. A callback left NULL leaves its option empty, and the session tests for that
// before calling.
SessionOptions optionsOf(const halmoret_session_config& config) {
  SessionOptions options;
  if (config.on_line)
    options.report = [f = config.on_line, context = config.context](SessionLine kind, const std::string& line) {
      // The text is the string's own buffer: a callback that wants to keep it makes a copy.
      f(context, static_cast<std::int32_t>(kind), line.c_str());
    };
  if (config.on_sentence)
    options.sentence = [f = config.on_sentence, context = config.context](const std::string& sentence) {
      f(context, sentence.c_str());
    };
  return options;
}

}  // namespace

}  // namespace halmoret::hostkit

extern "C" {

using namespace halmoret;

int32_t halmoret_session_open(const halmoret_session_config* config, halmoret_session** session) {
  constexpr const char* function = "halmoret_session_open";
  // Cleared before anything can fail, so a refused open leaves NULL and not an old handle.
  if (session) *session = nullptr;
  return automation::c::run([&] {
    automation::c::requireArgument(session, function, "session");
    automation::c::requireArgument(config, function, "config");
    const halmoret_session_config read = hostkit::known(config, function);
    // Tested on the copy: config itself may be read only as far as its size.
    automation::c::requireArgument(read.settings, function, "config.settings");
    *session = new halmoret_session{hostkit::Session(read.settings->settings, hostkit::optionsOf(read))};
  });
}

void halmoret_session_close(halmoret_session* session) {
  // Without leave to proceed the session is not deleted and the handle stays as it was.
  if (!session || !automation::c::mayProceed()) return;
  delete session;
}

int32_t halmoret_session_set_keyboard(halmoret_session* session, halmoret_object* keyboard) {
  return automation::c::run([&] {
    automation::c::requireArgument(session, "halmoret_session_set_keyboard", "session");
    automation::c::requireArgument(keyboard, "halmoret_session_set_keyboard", "keyboard");
    // This also starts the session: the keyboard is coloured or focused and, in a scanning mode,
    // the first step is shown, so on_line may be called before this returns. A second keyboard for
    // the same session is refused with an error.
    session->session.setKeyboard(automation::c::objectOf(keyboard));
  });
}

int32_t halmoret_session_run(halmoret_session* session, int32_t* exit_code) {
  return automation::c::run([&] {
    automation::c::requireArgument(session, "halmoret_session_run", "session");
    // Blocks in Qt's event loop until something ends it, and fails when no application is open.
    // exit_code may be NULL; it is written only after the loop has returned, so a failure leaves
    // it untouched.
    const int code = session->session.run();
    if (exit_code) *exit_code = code;
  });
}

int32_t halmoret_session_quit(halmoret_session* session, int32_t exit_code) {
  return automation::c::run([&] {
    automation::c::requireArgument(session, "halmoret_session_quit", "session");
    // Only asks the application's event loop to end; the code comes out of halmoret_session_run
    // once that loop has returned.
    session->session.quit(exit_code);
  });
}

}  // extern "C"
