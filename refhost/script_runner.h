#pragma once
// Runs host scripts: creates and calls objects by ProgID, gives real input to
// their keyboard windows, runs the event loop, and writes each command's
// result (`ok`, `error N: ...`) and each window state to the session's
// transcript. Failing calls do not stop the script.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <halmoret/automation/object.h>
#include "refhost/host_session.h"
#include "refhost/script.h"

namespace halmoret::refhost {

class ScriptRunner {
 public:
  explicit ScriptRunner(HostSession& session) : session_(session) {}
  // Releases the objects still held, the newest first.
  ~ScriptRunner();
  ScriptRunner(const ScriptRunner&) = delete;
  ScriptRunner& operator=(const ScriptRunner&) = delete;

  void run(const std::vector<Command>& commands);
  void run(const Command& command);

  // The object held under `name`; nullptr when there is none.
  automation::ObjectPtr object(std::string_view name) const;

 private:
  automation::Status execute(const CommandBody& body);
  automation::Status operator()(const CreateCommand& c);
  automation::Status operator()(const ReleaseCommand& c);
  automation::Status operator()(const CallCommand& c);
  automation::Status operator()(const InputCommand& c);
  automation::Status operator()(const WaitCommand& c);
  automation::Status operator()(const StateCommand& c);
  automation::Status operator()(const FailCommand& c);
  automation::Status operator()(const MissingCommand& c);
  automation::Status operator()(const RestoreCommand& c);
  automation::Object& named(const std::string& name) const;

  HostSession& session_;
  // In order of creation, so they can be released newest first.
  std::vector<std::pair<std::string, automation::ObjectPtr>> objects_;
};

}  // namespace halmoret::refhost
