// A module for the Python module's tests: "PyTest.Values", whose members
// return what they are given, one per type, and write new values into
// arguments passed by reference, so that every conversion both ways is seen.
#include <halmoret/automation/server.h>

namespace {

using namespace halmoret::automation;

// Built once on first use; typeLibrary() and the Values constructor both refer to this one object.
// Each member listed here has a handler under the same name in Values. The parameters with a third
// field of true are the ones whose handlers call set().
const InterfaceInfo& valuesInterface() {
  static const InterfaceInfo info{"_Values",
                                  "{F0000000-0000-4000-8000-0000000000A1}",
                                  {{"I2", {{"v", VarType::I2}}},
                                   {"I4", {{"v", VarType::I4}}},
                                   {"Bool", {{"v", VarType::Bool}}},
                                   {"Str", {{"v", VarType::String}}},
                                   {"Obj", {{"v", VarType::Object}}},
                                   {"Nothing", {}},
                                   {"Change",
                                    {{"a", VarType::I2, true},
                                     {"b", VarType::I4, true},
                                     {"c", VarType::Bool, true},
                                     {"d", VarType::String, true},
                                     {"e", VarType::Object, true}}},
                                   {"ChangeThenFail", {{"d", VarType::String, true}}}}};
  return info;
}

// The ProgID and class id of Values stand here and again in classes(), so a change to one needs
// the same change in the other.
const TypeLibrary& typeLibrary() {
  static const TypeLibrary library{"PyTest", "{F0000000-0000-4000-8000-0000000000A0}", 1, 0, {standardLibrary()},
                                   {{"Values", "PyTest.Values", "{F0000000-0000-4000-8000-0000000000A2}",
                                     &valuesInterface(), {}}}};
  return library;
}

class Values final : public Object {
 public:
  Values() {
    // One handler serves five members because it hands the argument back without converting it: a
    // change of value or type seen by the caller comes from the passage in or out.
    auto same = [](Args& a) { return a[0].get(); };
    implement(valuesInterface(),
              {{"I2", same},
               {"I4", same},
               {"Bool", same},
               {"Str", same},
               {"Obj", same},
               {"Nothing", [](Args&) { return Variant(); }},
               {"Change",
                [this](Args& a) {
                  // Adding to an std::int16_t gives an int in C++, so the cast is what keeps the
                  // new value 16 bits wide.
                  a[0].set(static_cast<std::int16_t>(a[0].get().toI2() + 1));
                  a[1].set(static_cast<std::int32_t>(a[1].get().toI4() * 2));
                  a[2].set(toBool16(!a[2].get().toBool()));
                  a[3].set(a[3].get().toString() + "!");
                  // shared_from_this() needs a shared_ptr that already owns the object. It works
                  // here because classes() uses make_shared and this runs on a call, not in the
                  // constructor.
                  a[4].set(shared_from_this());
                  return Variant();
                }},
               {"ChangeThenFail", [](Args& a) -> Variant {
                  // The write comes before the throw, so a caller can check what happens to a
                  // changed argument when the call ends in an error.
                  a[0].set(a[0].get().toString() + "!");
                  throw Error(errc::Failed, "ChangeThenFail fails after the change");
                }}});
  }
};

std::vector<ClassInfo> classes() {
  return {{"PyTest.Values", "{F0000000-0000-4000-8000-0000000000A2}", [] { return std::make_shared<Values>(); }}};
}

}  // namespace

HALMORET_SERVER(classes(), typeLibrary())
