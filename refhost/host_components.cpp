#include "refhost/host_components.h"

#include <algorithm>
#include <set>
#include <utility>

#include "automation/class_table.h"
#include "automation/object.h"
#include "host/progids.h"

namespace halmoret::refhost {

using namespace automation;

struct HostComponents::State {
  std::vector<HostCall> calls;
  std::function<void(const HostCall&)> listener;
  std::set<std::pair<std::string, std::string>> failing;
  std::vector<ClassInfo> missing;  // taken out of the class table, put back by restore()
  std::vector<std::string> keyboards;
  std::vector<std::string> sentences;

  // Records the call, then fails it if told to.
  void receive(const char* progId, const char* method, const Args& args) {
    HostCall call{progId, method, {}, "host " + std::string(progId) + "." + method + "(" + describe(args) + ")"};
    for (const Arg& a : args)
      if (a.get().type() == VarType::String) call.stringArgs.push_back(a.get().toString());
    calls.push_back(call);
    if (listener) listener(calls.back());
    if (failing.count({progId, method}))
      throw Error(errc::Failed, std::string(progId) + "." + method + " failed (told to fail)");
  }
};

namespace {

const InterfaceInfo& classIdInterface() {
  static const InterfaceInfo info{"_clsClassID", "{0B7E3F12-8C4A-4D61-A2F9-5E1B7C3D9A01}",
                                  {{"GetClassID", {{"ProgID", VarType::String}}}}};
  return info;
}

const InterfaceInfo& hubInterface() {
  static const InterfaceInfo info{
      "_clsWexmoor",
      "{0B7E3F12-8C4A-4D61-A2F9-5E1B7C3D9A02}",
      {
          {"VKInit", {{"Kind", VarType::I2}, {"Version", VarType::String}, {"CLSID", VarType::String, true}}},
          {"VKPressed", {{"CLSID", VarType::String, true}}},
          {"VKGoNext", {{"CLSID", VarType::String, true}}},
          {"VKRemoveMe", {{"CLSID", VarType::String, true}}},
      }};
  return info;
}

const InterfaceInfo& sentenceInterface() {
  static const InterfaceInfo info{
      "_Sentence",
      "{0B7E3F12-8C4A-4D61-A2F9-5E1B7C3D9A03}",
      {{"Communicate", {{"Text", VarType::String, true}, {"CLSID", VarType::String, true}}}}};
  return info;
}

using State = HostComponents::State;

class ClassIdUtility final : public Object {
 public:
  explicit ClassIdUtility(State& s) {
    implement(classIdInterface(), {{"GetClassID", [&s](Args& a) {
                                      s.receive(host::progid::ClassIdUtility, "GetClassID", a);
                                      return Variant(ClsidFromProgId(a[0].get().toString()).value());
                                    }}});
  }
};

class Hub final : public Object {
 public:
  explicit Hub(State& s) {
    const char* hub = host::progid::Hub;
    implement(hubInterface(), {
                                  {"VKInit", [&s, hub](Args& a) {
                                     s.receive(hub, "VKInit", a);
                                     const std::string id = a[2].get().toString();
                                     if (std::find(s.keyboards.begin(), s.keyboards.end(), id) == s.keyboards.end())
                                       s.keyboards.push_back(id);
                                     return Variant();
                                   }},
                                  {"VKPressed", [&s, hub](Args& a) { return s.receive(hub, "VKPressed", a), Variant(); }},
                                  {"VKGoNext", [&s, hub](Args& a) { return s.receive(hub, "VKGoNext", a), Variant(); }},
                                  {"VKRemoveMe", [&s, hub](Args& a) {
                                     s.receive(hub, "VKRemoveMe", a);
                                     std::erase(s.keyboards, a[0].get().toString());
                                     return Variant();
                                   }},
                              });
  }
};

class Sentence final : public Object {
 public:
  explicit Sentence(State& s) {
    implement(sentenceInterface(), {{"Communicate", [&s](Args& a) {
                                       s.receive(host::progid::Sentence, "Communicate", a);
                                       s.sentences.push_back(a[0].get().toString());
                                       return Variant();
                                     }}});
  }
};

template <class Component>
ClassInfo classInfo(const char* progId, const char* clsid, State& s) {
  return {progId, clsid, [&s] { return std::make_shared<Component>(s); }};
}

std::vector<ClassInfo> componentClasses(State& s) {
  return {
      classInfo<ClassIdUtility>(host::progid::ClassIdUtility, "{0B7E3F12-8C4A-4D61-A2F9-5E1B7C3D9A11}", s),
      classInfo<Hub>(host::progid::Hub, "{0B7E3F12-8C4A-4D61-A2F9-5E1B7C3D9A12}", s),
      classInfo<Sentence>(host::progid::Sentence, "{0B7E3F12-8C4A-4D61-A2F9-5E1B7C3D9A13}", s),
  };
}

}  // namespace

HostComponents::HostComponents() : state_(std::make_unique<State>()) {
  for (ClassInfo& c : componentClasses(*state_)) ClassTable::process().add(std::move(c));
}

HostComponents::~HostComponents() {
  for (const ClassInfo& c : componentClasses(*state_)) ClassTable::process().remove(c.progId);
}

const std::vector<HostCall>& HostComponents::calls() const { return state_->calls; }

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
  const ClassInfo* c = ClassTable::process().findByProgId(progId);
  if (!c) return;
  state_->missing.push_back(*c);
  ClassTable::process().remove(progId);
}

void HostComponents::restore() {
  state_->failing.clear();
  for (ClassInfo& c : state_->missing) ClassTable::process().add(std::move(c));
  state_->missing.clear();
}

const std::vector<std::string>& HostComponents::registeredKeyboards() const { return state_->keyboards; }
const std::vector<std::string>& HostComponents::sentences() const { return state_->sentences; }

}  // namespace halmoret::refhost
