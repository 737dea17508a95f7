/*
 * Registers the host kit's components with hooks that write down what they hear. A call goes
 * through State::receive, which builds its transcript line, tells the listener, stores the call
 * and only then fails it if fail() named that method, so a failed call is still on record. Taking
 * a class out works on the process's class table, and State keeps what restore() needs to put it
 * back.
 */
#include "refhost/host_components.h"

#include <algorithm>
#include <set>
#include <utility>

#include <halmoret/automation/class_table.h>
#include <halmoret/hostkit/host_kit.h>

namespace halmoret::refhost {

using namespace automation;

struct HostComponents::State {
  explicit State(std::size_t kept) : kept(kept) {}

  std::size_t kept;
  std::deque<HostCall> calls;
  std::function<void(const HostCall&)> listener;
  std::set<std::pair<std::string, std::string>, std::less<>> failing;
  std::vector<ClassInfo> missing;  // taken out of the class table, put back by restore()
  std::vector<std::string> keyboards;

  // Records the call, then fails it if told to.
  void receive(std::string_view progId, std::string_view method, const Args& args) {
    HostCall call{std::string(progId), std::string(method), {},
                  "host " + std::string(progId) + "." + std::string(method) + "(" + describe(args) + ")"};
    for (const Arg& a : args)
      if (a.get().type() == VarType::String) call.stringArgs.push_back(a.get().toString());
    // The listener comes before the storing because the move below empties `call`; this way it
    // also hears calls when `kept` is 0 and nothing is stored.
    if (listener) listener(call);
    if (kept > 0) {
      // The oldest call goes before the new one is added, so the deque never grows past `kept`:
      // with 100 kept, the 101st call pushes out the first.
      if (calls.size() == kept) calls.pop_front();
      calls.push_back(std::move(call));
    }
    if (failing.count({std::string(progId), std::string(method)}))
      throw Error(errc::Failed, std::string(progId) + "." + std::string(method) + " failed (told to fail)");
  }

  // Declared last on purpose: its hooks use the members above, which must exist before the kit can
  // call in and must outlive it at the end.
  hostkit::HostKit kit{{
      .onCall = [this](std::string_view progId, std::string_view method, const Args& args) {
        receive(progId, method, args);
      },
      .VKInit = [this](std::int16_t, const std::string&, const std::string& id) {
        // A keyboard that registers the same identity again stays listed once, in its first place.
        if (std::find(keyboards.begin(), keyboards.end(), id) == keyboards.end()) keyboards.push_back(id);
      },
      .VKRemoveMe = [this](const std::string& id) { std::erase(keyboards, id); },
  }};
};

HostComponents::HostComponents(std::size_t kept) : state_(std::make_unique<State>(kept)) {}

HostComponents::~HostComponents() = default;

const std::deque<HostCall>& HostComponents::calls() const { return state_->calls; }

std::vector<std::string> HostComponents::lines() const {
  std::vector<std::string> out;
  for (const HostCall& c : state_->calls) out.push_back(c.line);
  return out;
}

void HostComponents::clearCalls() { state_->calls.clear(); }

void HostComponents::setListener(std::function<void(const HostCall&)> listener) {
  state_->listener = std::move(listener);
}

void HostComponents::fail(std::string_view progId, std::string_view method) {
  state_->failing.emplace(std::string(progId), std::string(method));
}

void HostComponents::setMissing(std::string_view progId) {
  // A progId the table does not have is left alone, so taking the same one out twice does not save
  // it twice.
  const ClassInfo* c = ClassTable::process().findByProgId(progId);
  if (!c) return;
  // The copy is made before remove(), after which `c` can no longer be relied on.
  state_->missing.push_back(*c);
  ClassTable::process().remove(progId);
}

void HostComponents::restore() {
  state_->failing.clear();
  for (ClassInfo& c : state_->missing) ClassTable::process().add(std::move(c));
  // Emptied because the entries were moved from; a second restore() then adds nothing.
  state_->missing.clear();
}

const std::vector<std::string>& HostComponents::registeredKeyboards() const { return state_->keyboards; }

}  // namespace halmoret::refhost
