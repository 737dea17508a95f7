// Hosts call the keyboard's classes by name with whatever they like. Each
// input is a run of calls on a fresh Scannable and a fresh Activate, made by
// ProgID on the offscreen platform with the reference host's components:
// members taken from the classes' interface descriptions or made up, any
// number of arguments of any type, by value or by reference, between clicks
// and keys on the windows' controls (whose handlers call the host). The runtime
// checks every call against the description, so an interface the object
// lacks fails with 430, a member not described with 438, a wrong count with
// 450; a by-reference argument of the declared type keeps its type; every
// failure has a number and a text; and nothing crashes or leaks.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/events.h>
#include "components/classes.h"
#include "components/type_library.h"
#include <halmoret/forms/application.h>
#include "forms_testing/scripted_input.h"
#include "window/layout.h"
#include "fuzz_check.h"
#include "refhost/host_components.h"

namespace {

using namespace halmoret;
using automation::Arg;
using automation::Args;
using automation::InterfaceInfo;
using automation::MemberInfo;
using automation::ObjectPtr;
using automation::Variant;
using automation::VarType;
using fuzzing::violated;
namespace errc = automation::errc;

// The input, read from the front; past its end every read gives zeros.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  bool empty() const { return size_ == 0; }
  std::uint8_t byte() {
    if (size_ == 0) return 0;
    --size_;
    return *data_++;
  }
  std::uint32_t bytes(int count) {
    std::uint32_t v = 0;
    for (int i = 0; i < count; ++i) v = v << 8 | byte();
    return v;
  }
  std::string text(std::size_t longest) {
    std::string s(byte() % (longest + 1), '\0');
    for (char& c : s) c = static_cast<char>(byte());
    return s;
  }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
};

// Made once: the application, the host's components, the classes.
struct Process {
  // No display needed, whoever starts the fuzzer.
  bool offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0) == 0;
  int argc = 1;
  char name[16] = "halmoret-fuzz";
  char* argv[2] = {name, nullptr};
  forms::Application app{argc, argv};
  refhost::HostComponents host;
  std::string identity;
  std::vector<const InterfaceInfo*> interfaces;  // of every class of the library

  Process() {
    for (automation::ClassInfo& c : components::classes()) automation::ClassTable::process().add(std::move(c));
    identity = automation::ClsidFromProgId("Halmoret.Publisher").value();
    automation::setUnhandledReporter([](const automation::Error&, std::string_view) {});
    for (const automation::CoClassInfo& c : components::typeLibrary().classes) {
      interfaces.push_back(c.defaultInterface);
      for (const InterfaceInfo* i : c.implemented) interfaces.push_back(i);
    }
  }
};

Process* process = nullptr;

std::string someText(Bytes& in) {
  const std::uint8_t pick = in.byte();
  const std::string words[] = {process->identity, "Visible", "Invisible", "Resize", "",
                               "{00000000-0000-0000-0000-000000000000}"};
  if (pick < 128) return words[pick % std::size(words)];
  return in.text(24);
}

Variant someValue(Bytes& in, const std::vector<ObjectPtr>& objects) {
  switch (in.byte() % 6) {
    case 0: return Variant();
    case 1: return Variant(static_cast<std::int16_t>(in.bytes(2)));
    case 2: return Variant(static_cast<std::int32_t>(in.bytes(4)));
    case 3: return Variant(automation::Bool16{static_cast<std::int16_t>(in.bytes(2))});
    case 4: return Variant(someText(in));
    default: {
      const std::uint8_t pick = in.byte() % (objects.size() + 1);
      return Variant(pick < objects.size() ? objects[pick] : ObjectPtr());
    }
  }
}

// The interface a call names and the members it may pick from.
struct Target {
  std::string interfaceName;  // empty: the default lookup
  std::vector<const MemberInfo*> members;
};

Target someTarget(Bytes& in, const automation::Object& object) {
  const std::vector<const InterfaceInfo*> own = object.interfaces();
  std::vector<const InterfaceInfo*> named = own;
  named.insert(named.end(), process->interfaces.begin(), process->interfaces.end());
  const std::uint8_t pick = in.byte();
  const std::size_t k = pick % (named.size() + 2);
  Target t;
  if (k < named.size()) {
    t.interfaceName = pick & 0x80 ? named[k]->iid : named[k]->name;
    for (const MemberInfo& m : named[k]->members) t.members.push_back(&m);
  } else {
    if (k == named.size() + 1) t.interfaceName = in.text(12);
    for (const InterfaceInfo* i : own)
      for (const MemberInfo& m : i->members) t.members.push_back(&m);
  }
  return t;
}

// What the runtime must find for `member` on `object`: the member described,
// or the error number when it cannot be found.
const MemberInfo* described(const automation::Object& object, const Target& t, const std::string& member,
                            std::int32_t& notFound) {
  if (t.interfaceName.empty()) {
    for (const InterfaceInfo* i : object.interfaces())
      if (const MemberInfo* m = i->find(member)) return m;
    notFound = errc::NoMember;
    return nullptr;
  }
  const InterfaceInfo* i = object.findInterface(t.interfaceName);
  if (!i) {
    notFound = errc::NoInterface;
    return nullptr;
  }
  notFound = errc::NoMember;
  return i->find(member);
}

void oneCall(Bytes& in, const std::vector<ObjectPtr>& objects) {
  const ObjectPtr& object = objects[in.byte() % objects.size()];
  const Target target = someTarget(in, *object);
  const std::uint8_t pick = in.byte();
  const std::string member =
      pick < 224 && !target.members.empty() ? target.members[pick % target.members.size()]->name : in.text(20);

  const std::size_t count = in.byte() % 5;
  std::vector<Variant> variables(count);  // not resized below: references point into it
  std::vector<bool> byRef(count);
  Args args;
  for (std::size_t i = 0; i < count; ++i) {
    byRef[i] = in.byte() & 1;
    variables[i] = someValue(in, objects);
    args.push_back(byRef[i] ? Arg::byRef(variables[i]) : Arg::byValue(variables[i]));
  }
  std::vector<VarType> before;
  for (const Variant& v : variables) before.push_back(v.type());

  const auto result = target.interfaceName.empty() ? object->invoke(member, args)
                                                   : object->invoke(target.interfaceName, member, args);

  std::int32_t notFound = 0;
  const MemberInfo* m = described(*object, target, member, notFound);
  const std::string call = (target.interfaceName.empty() ? "" : target.interfaceName + ".") + member;
  if (!result.ok()) {
    if (result.error().number() == 0 || result.error().description().empty())
      violated(call + " failed without a number or a text");
  }
  if (!m) {
    if (result.ok() || result.error().number() != notFound)
      violated(call + " is not described but did not fail with " + std::to_string(notFound));
    return;
  }
  if (m->params.size() != count) {
    if (result.ok() || result.error().number() != errc::WrongArguments)
      violated(call + " with a wrong count did not fail with 450");
    return;
  }
  for (std::size_t i = 0; i < count; ++i)
    if (byRef[i] && m->params[i].byRef && before[i] == m->params[i].type && variables[i].type() != before[i])
      violated(call + " changed the type of a by-reference argument");
  for (const Variant& v : variables) (void)v.describe();
}

// A click or a key on one of a window's controls (or a name it does not
// have), as the user gives them; input the window refuses fails cleanly.
void oneInput(Bytes& in, const std::vector<ObjectPtr>& objects) {
  const ObjectPtr& object = objects[in.byte() % objects.size()];
  const std::uint8_t pick = in.byte();
  const auto& controls = window::layout::Controls;
  const std::string control = pick < 240 ? controls[pick % controls.size()].name : in.text(12);
  const std::uint8_t kind = in.byte();
  const std::int16_t keys[] = {'I', 'J', 'K', 'M', 32, 13, 9, 37, 38, 39, 40};
  const std::uint8_t key = in.byte();
  const std::int16_t code = key < 200 ? keys[key % std::size(keys)] : static_cast<std::int16_t>(key);
  auto handle = object->invoke("WindowOwner", "hWnd", {});
  if (!handle.ok()) return;  // the window is closed
  forms::Form* form = forms::formFromHandle(handle.value().toI4());
  if (!form) return;
  try {
    switch (kind % 4) {
      case 0: forms::click(*form, control); break;
      case 1: forms::pressKey(*form, control, code); break;
      case 2: forms::keyDown(*form, control, code); break;
      default: forms::keyUp(*form, control, code); break;
    }
  } catch (const automation::Error& e) {
    if (e.number() == 0 || e.description().empty()) violated("input on " + control + " failed without a number or a text");
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  // Never destroyed: the application would go at exit after the statics of
  // the scripted input it used, and crash there.
  process = new Process;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Bytes in(data, size);
  {
    std::vector<ObjectPtr> objects;
    for (const char* progId : {"Halmoret.Scannable", "Halmoret.Activate"}) {
      auto made = automation::CreateObject(progId);
      if (!made.ok()) violated(std::string(progId) + " cannot be created: " + automation::toString(made.error()));
      objects.push_back(made.value());
    }
    for (int calls = 0; !in.empty() && calls < 32; ++calls) {
      switch (in.byte()) {
        case 0xFF: forms::runEventLoop(0); break;  // what the windows posted to themselves
        case 0xFE: oneInput(in, objects); break;
        default: oneCall(in, objects); break;
      }
    }
  }
  // The windows unloaded; let Qt delete what it deferred.
  forms::runEventLoop(0);
  process->host.clearCalls();
  return 0;
}
