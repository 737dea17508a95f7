// A working module: Fake.Thing, whose HostClsid() asks the runtime for the
// CLSID of a class of the host's process table, and Fake.Failing, whose
// creation always fails.
#include <memory>

#include <halmoret/automation/server.h>
#include "fake_ids.h"

namespace {

using namespace halmoret::automation;

const InterfaceInfo& thingInterface() {
  static const InterfaceInfo info{"_Thing", "{F0000000-0000-4000-8000-000000000001}",
                                  {{"HostClsid", {}}, {"Twice", {{"n", VarType::I2, true}}}}};
  return info;
}

const InterfaceInfo& failingInterface() {
  static const InterfaceInfo info{"_Failing", "{F0000000-0000-4000-8000-000000000002}", {}};
  return info;
}

const TypeLibrary& typeLibrary() {
  // The entries hold addresses of the interface descriptions, which are static so that they stay
  // valid. module_test.cpp expects the minor version 5.
  static const TypeLibrary library{"Fake", fake::LibraryGuid, 2, 5, {standardLibrary()},
                                   {{"Thing", fake::ThingProgId, fake::ThingClsid, &thingInterface(), {}},
                                    {"Failing", fake::FailingProgId, fake::FailingClsid, &failingInterface(), {}}}};
  return library;
}

class Thing final : public Object {
 public:
  Thing() {
    // The lookup runs on each call, not when the object is made, so a Thing can be created before
    // the host adds its class.
    implement(thingInterface(), {{"HostClsid", [](Args&) { return Variant(ClsidFromProgId(fake::HostProgId).value()); }},
                                 {"Twice", [](Args& a) {
                                    // The product is an int, so it is cast back to 16 bits to keep
                                    // the I2 type declared for n. The answer goes back through the
                                    // argument: with 21 in n, the caller finds 42 there.
                                    a[0].set(static_cast<std::int16_t>(a[0].get().toI2() * 2));
                                    return Variant();
                                  }}});
  }
};

std::vector<ClassInfo> classes() {
  // The second factory needs its written return type: its body only throws, and a lambda without a
  // return statement would otherwise return void.
  return {{fake::ThingProgId, fake::ThingClsid, [] { return std::make_shared<Thing>(); }},
          {fake::FailingProgId, fake::FailingClsid,
           []() -> ObjectPtr { throw Error(errc::Failed, "Fake.Failing refuses to start"); }}};
}

}  // namespace

HALMORET_SERVER(classes(), typeLibrary())
