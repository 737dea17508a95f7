// The session's C face: the configuration read member by member, as far as
// its size says, and the session behind an opaque handle.
#include <halmoret/hostkit/session_c.h>

#include <algorithm>
#include <cstddef>
#include <iterator>

#include "automation/halmoret_c_p.h"
#include <halmoret/automation/error.h>
#include <halmoret/hostkit/session.h>
#include "hostkit/settings_c_p.h"

struct halmoret_session {
  halmoret::hostkit::Session session;
};

namespace halmoret::hostkit {

namespace {

using automation::Error;
namespace c = automation::c;

// Where each member of the configuration ends: a size is one of these (or
// beyond the last, from a newer header); the first version ends at `settings`.
constexpr std::size_t MemberEnds[] = {
    offsetof(halmoret_session_config, settings) + sizeof(void*),
    offsetof(halmoret_session_config, on_line) + sizeof(halmoret_session_line_callback),
    offsetof(halmoret_session_config, on_sentence) + sizeof(halmoret_report_callback),
    offsetof(halmoret_session_config, context) + sizeof(void*),
};

void requireWholeMembers(std::uint32_t size, const char* function) {
  const bool whole = size >= std::end(MemberEnds)[-1] || std::ranges::find(MemberEnds, size) != std::end(MemberEnds);
  if (size < MemberEnds[0] || !whole)
    throw Error(automation::errc::InvalidCall,
                std::string(function) + ": config.size " + std::to_string(size) +
                    (size < MemberEnds[0] ? " is too small" : " ends inside a member"));
}

// The configuration's members that its size holds; the rest as zero.
halmoret_session_config readConfig(const halmoret_session_config& given) {
  halmoret_session_config config{};
  config.settings = given.settings;
  if (given.size >= MemberEnds[1]) config.on_line = given.on_line;
  if (given.size >= MemberEnds[2]) config.on_sentence = given.on_sentence;
  if (given.size >= MemberEnds[3]) config.context = given.context;
  return config;
}

SessionOptions optionsOf(const halmoret_session_config& config) {
  SessionOptions options;
  if (config.on_line)
    options.report = [f = config.on_line, context = config.context](SessionLine kind, const std::string& line) {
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
  if (session) *session = nullptr;
  return automation::c::run([&] {
    automation::c::requireArgument(session, function, "session");
    automation::c::requireArgument(config, function, "config");
    hostkit::requireWholeMembers(config->size, function);
    const halmoret_session_config read = hostkit::readConfig(*config);
    automation::c::requireArgument(read.settings, function, "config.settings");
    *session = new halmoret_session{hostkit::Session(read.settings->settings, hostkit::optionsOf(read))};
  });
}

void halmoret_session_close(halmoret_session* session) {
  if (!session || !automation::c::mayProceed()) return;
  delete session;
}

int32_t halmoret_session_set_keyboard(halmoret_session* session, halmoret_object* keyboard) {
  return automation::c::run([&] {
    automation::c::requireArgument(session, "halmoret_session_set_keyboard", "session");
    automation::c::requireArgument(keyboard, "halmoret_session_set_keyboard", "keyboard");
    session->session.setKeyboard(automation::c::objectOf(keyboard));
  });
}

int32_t halmoret_session_run(halmoret_session* session, int32_t* exit_code) {
  return automation::c::run([&] {
    automation::c::requireArgument(session, "halmoret_session_run", "session");
    const int code = session->session.run();
    if (exit_code) *exit_code = code;
  });
}

int32_t halmoret_session_quit(halmoret_session* session, int32_t exit_code) {
  return automation::c::run([&] {
    automation::c::requireArgument(session, "halmoret_session_quit", "session");
    session->session.quit(exit_code);
  });
}

}  // extern "C"
