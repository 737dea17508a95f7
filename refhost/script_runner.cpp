/*
 * Carries out parsed commands one by one against a table of named objects. Each command goes
 * through execute(), which picks the operator() for its type and brings its outcome back as one
 * Status; run() then writes that to the transcript and goes on to the next command. Objects live
 * in the table from `create` until `release`, a second `create` of the same name, or the runner's
 * end.
 */
#include "refhost/script_runner.h"

#include <algorithm>

#include <halmoret/automation/class_table.h>
#include <halmoret/forms/application.h>
#include <halmoret/host/progids.h>
#include "refhost/keyboard_window_access.h"

namespace halmoret::refhost {

using namespace automation;

// Popped one by one from the back, because a vector's own destructor promises no order.
ScriptRunner::~ScriptRunner() {
  while (!objects_.empty()) objects_.pop_back();
}

void ScriptRunner::run(const std::vector<Command>& commands) {
  for (const Command& command : commands) run(command);
}

void ScriptRunner::run(const Command& command) {
  const Status status = execute(command.body);
  session_.write(status ? "ok" : toString(status.error()));
}

namespace {

// The entry of the script's object `name` in `objects` (a name-object list).
template <class Objects>
auto findNamed(Objects& objects, std::string_view name) {
  // At most one entry can match, since `create` erases the old entry of a name before it adds the
  // new one.
  return std::find_if(objects.begin(), objects.end(), [&](const auto& o) { return o.first == name; });
}

}  // namespace

ObjectPtr ScriptRunner::object(std::string_view name) const {
  const auto it = findNamed(objects_, name);
  return it == objects_.end() ? nullptr : it->second;
}

Status ScriptRunner::execute(const CommandBody& body) {
  // Handlers fail in two ways, by returning an error and by throwing as named() does; both end
  // here as the Status that run() writes.
  return guardVoid([&] { std::visit([&](const auto& command) { (*this)(command).value(); }, body); });
}

Object& ScriptRunner::named(const std::string& name) const {
  const ObjectPtr o = object(name);
  // The reference returned below outlives this local pointer, so it is good only while the table
  // still holds the object.
  if (!o) throw Error(errc::ObjectNotSet, "Object variable not set: no object named " + name);
  return *o;
}

Status ScriptRunner::operator()(const CreateCommand& c) {
  Result<ObjectPtr> created = CreateObject(c.progId);
  // A failed `create` leaves before the table is touched, so an object already held under the name
  // stays.
  if (!created) return created.error();
  // As an assignment does: the new object first, then the old one goes.
  ObjectPtr previous;
  const auto it = findNamed(objects_, c.object);
  if (it != objects_.end()) {
    previous = std::move(it->second);
    objects_.erase(it);
  }
  // A name created again moves to the end: after `a`, `b` and `a` again the table is `b`, `a`, and
  // the new `a` is released first.
  objects_.emplace_back(c.object, std::move(created).value());
  previous.reset();
  return Done{};
}

Status ScriptRunner::operator()(const ReleaseCommand& c) {
  const auto it = findNamed(objects_, c.object);
  if (it == objects_.end()) return Error(errc::ObjectNotSet, "Object variable not set: no object named " + c.object);
  // Out of the table before the object goes, in case its termination calls back.
  ObjectPtr released = std::move(it->second);
  objects_.erase(it);
  released.reset();
  return Done{};
}

Status ScriptRunner::operator()(const CallCommand& c) {
  Object& target = named(c.object);
  // By-reference arguments need variables that outlive the call.
  std::vector<Variant> variables;
  // Reserved in full, because growth during the loop would move the variables that earlier
  // by-reference arguments refer to.
  variables.reserve(c.args.size());
  Args args;
  for (const ScriptArg& a : c.args) {
    variables.push_back(a.identity ? Variant(ClsidFromProgId(host::progid::Publisher).value()) : a.value);
    args.push_back(a.byRef ? Arg::byRef(variables.back()) : Arg::byValue(variables.back()));
  }
  Result<Variant> result =
      c.interfaceName.empty() ? target.invoke(c.member, std::move(args)) : target.invoke(c.interfaceName, c.member, std::move(args));
  // The value of a successful call is dropped: the transcript shows `ok`, not what the call
  // returned.
  if (!result) return result.error();
  return Done{};
}

Status ScriptRunner::operator()(const InputCommand& c) {
  KeyboardWindow window(named(c.object));
  switch (c.kind) {
    case InputKind::Click: window.click(c.control); break;
    case InputKind::Key: window.pressKey(c.control, c.keyCode); break;
    case InputKind::KeyDown: window.keyDown(c.control, c.keyCode); break;
    case InputKind::KeyUp: window.keyUp(c.control, c.keyCode); break;
  }
  return Done{};
}

Status ScriptRunner::operator()(const WaitCommand& c) {
  forms::runEventLoop(c.milliseconds);
  return Done{};
}

Status ScriptRunner::operator()(const StateCommand& c) {
  // As the user would see it: after the window system has delivered what is
  // pending, such as an activation the last call asked for.
  forms::runEventLoop(0);
  // The name is looked up after the events have run, and the state lines come before this
  // command's own `ok`.
  for (const std::string& line : KeyboardWindow(named(c.object)).state()) session_.write(line);
  return Done{};
}

Status ScriptRunner::operator()(const FailCommand& c) {
  session_.components().fail(c.progId, c.method);
  return Done{};
}

Status ScriptRunner::operator()(const MissingCommand& c) {
  session_.components().setMissing(c.progId);
  return Done{};
}

Status ScriptRunner::operator()(const RestoreCommand&) {
  session_.components().restore();
  return Done{};
}

}  // namespace halmoret::refhost
