// The C interface over the runtime, against a fake class: values go in and
// come back by value and by reference, strings and objects are owned as
// documented (the sanitizer build sees leaks and double frees), and every
// failure is the C++ runtime's own error, number and text.

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/halmoret_c.h>
#include <halmoret/automation/object.h>

namespace halmoret::automation {
namespace {

// Checks the C calls by driving a small counting class through them, from creation by ProgID to
// the final release. The member table below gives the signatures, and Probe binds a handler to
// each of its names. The fixture registers Probe, creates one through the C interface and hands it
// to the test as a raw reference, which most tests pass to halmoret_invoke. Probes share one live
// count, so a reference left over or dropped too early shows up as a wrong number. A test must
// give up whatever it obtained before the fixture ends, because the fixture's last check expects
// the count to be 0.
const InterfaceInfo& probeInterface() {
  // A third value of true declares a parameter by reference. Bump and Rename write such an
  // argument back, while Keep declares one and leaves it alone, which gives the tests an unchanged
  // reference to look at.
  static const InterfaceInfo info{"_Probe",
                                  "{2C0A7E51-1111-4A2B-9C3D-000000000001}",
                                  {
                                      {"Add", {{"a", VarType::I2}, {"b", VarType::I4}}},
                                      {"Bump", {{"n", VarType::I2, true}}},
                                      {"Rename", {{"name", VarType::String, true}}},
                                      {"Keep", {{"name", VarType::String, true}}},
                                      {"Child", {}},
                                      {"Fail", {}},
                                      {"Drop", {}},
                                  }};
  return info;
}

// Probes made directly with make_shared count too, so a test that holds one beside the fixture's
// sees 2.
int alive = 0;                   // probes not yet ended
// Must be set before Drop is invoked, since calling an empty std::function throws.
std::function<void()> onDrop;    // what Drop does, set by the test

// Counts itself in and out of `alive`, which makes the end of an object visible to a test that
// holds nothing but a C reference.
class Probe final : public Object {
 public:
  Probe() {
    ++alive;
    // The names here must match those of the interface table. Add widens both arguments to 32
    // bits, so an I2 and an I4 give an I4. Bump casts back to 16 bits because adding 1 promotes to
    // int, and the caller's variant is expected to stay an I2. The handlers that set an argument
    // use the comma operator to return an empty Variant afterwards.
    implement(probeInterface(),
              {
                  {"Add", [](Args& a) { return Variant(a[0].get().toI4() + a[1].get().toI4()); }},
                  {"Bump", [](Args& a) { return a[0].set(std::int16_t(a[0].get().toI2() + 1)), Variant(); }},
                  {"Rename", [](Args& a) { return a[0].set("renamed " + a[0].get().toString()), Variant(); }},
                  {"Keep", [](Args&) { return Variant(True); }},
                  {"Child", [](Args&) { return Variant(ObjectPtr(std::make_shared<Probe>())); }},
                  {"Fail", [](Args&) -> Variant { throw Error(errc::Failed, "told to fail"); }},
                  {"Drop", noArgs([] { onDrop(); })},
              });
  }
  ~Probe() override { --alive; }
};

// GoogleTest builds a new fixture for each test, so the class is registered and removed around
// every one of them.
class CInterface : public ::testing::Test {
 protected:
  CInterface() {
    // Registration has to come first: the creation below looks the class up by its ProgID.
    ClassTable::process().add({"Test.Probe", "{2C0A7E51-1111-4A2B-9C3D-000000000010}", [] {
                                 return std::make_shared<Probe>();
                               }});
    // EXPECT rather than ASSERT, because a fatal assertion returns from the function and cannot be
    // used in a constructor.
    EXPECT_EQ(halmoret_create_object("Test.Probe", &probe), 0) << halmoret_error_text();
  }
  ~CInterface() override {
    // The probe is released before the count is checked. A test that has already given up this
    // reference must set `probe` to null, which halmoret_release ignores; otherwise it would be
    // released twice.
    halmoret_release(probe);
    ClassTable::process().remove("Test.Probe");
    EXPECT_EQ(alive, 0);
  }

  halmoret_object* probe = nullptr;
};

TEST_F(CInterface, ArgumentsByValueGiveTheResult) {
  // The second value of an argument is 0 for by value and 1 for by reference. 70000 does not fit
  // in 16 bits, so 40 + 70000 = 70040 comes out right only if the I4 travels at full width.
  halmoret_arg args[] = {{halmoret_variant_i2(40), 0}, {halmoret_variant_i4(70000), 0}};
  // Passed uninitialised, so the call must treat it purely as output and not try to free what it
  // seems to hold.
  halmoret_variant result;
  ASSERT_EQ(halmoret_invoke(probe, nullptr, "Add", args, 2, &result), 0) << halmoret_error_text();
  EXPECT_EQ(result.type, HALMORET_I4);
  EXPECT_EQ(result.value.i4, 70040);
  EXPECT_EQ(halmoret_error_number(), 0);
  EXPECT_STREQ(halmoret_error_text(), "");
}

TEST_F(CInterface, ArgumentsByReferenceComeBackChangedAndOwnedByTheCaller) {
  halmoret_arg number = {halmoret_variant_i2(41), 1};
  // Names the interface, where the other successful calls pass NULL and leave it open. The NULL
  // result shows that a caller may decline the return value.
  ASSERT_EQ(halmoret_invoke(probe, "_Probe", "Bump", &number, 1, nullptr), 0) << halmoret_error_text();
  EXPECT_EQ(number.value.type, HALMORET_I2);
  EXPECT_EQ(number.value.value.i2, 42);

  halmoret_arg name = {halmoret_variant_string("όλοι"), 1};
  ASSERT_EQ(halmoret_invoke(probe, nullptr, "Rename", &name, 1, nullptr), 0) << halmoret_error_text();
  ASSERT_EQ(name.value.type, HALMORET_STRING);
  EXPECT_STREQ(name.value.value.string, "renamed όλοι");
  // One clear for two strings: the one passed in was replaced during the call and is no longer
  // reachable here, so the runtime has to free it.
  halmoret_variant_clear(&name.value);
  EXPECT_EQ(name.value.type, HALMORET_EMPTY);

  // Unchanged, the caller's own string stays where it was.
  char mine[] = "mine";
  // This string lives on the stack, so it must never reach halmoret_variant_clear, and the call
  // must not free or replace it either.
  halmoret_arg kept = {{HALMORET_STRING, {.string = mine}}, 1};
  halmoret_variant result;
  ASSERT_EQ(halmoret_invoke(probe, nullptr, "Keep", &kept, 1, &result), 0) << halmoret_error_text();
  // Compares addresses, not text: an equal copy would fail here.
  EXPECT_EQ(kept.value.value.string, mine);
  EXPECT_EQ(result.type, HALMORET_BOOL);
  EXPECT_EQ(result.value.boolean, -1);
}

TEST_F(CInterface, AnObjectResultIsAReferenceOfItsOwn) {
  halmoret_variant child;
  ASSERT_EQ(halmoret_invoke(probe, nullptr, "Child", nullptr, 0, &child), 0) << halmoret_error_text();
  ASSERT_EQ(child.type, HALMORET_OBJECT);
  EXPECT_EQ(alive, 2);
  // The count stays at 2 when the variant is cleared, because this second reference keeps the
  // child alive. Releasing it ends the child and leaves the fixture's probe, hence 1.
  halmoret_object* second = halmoret_add_ref(child.value.object);
  halmoret_variant_clear(&child);
  EXPECT_EQ(alive, 2);
  halmoret_arg args[] = {{halmoret_variant_i2(1), 0}, {halmoret_variant_i2(2), 0}};
  halmoret_variant sum;
  EXPECT_EQ(halmoret_invoke(second, nullptr, "Add", args, 2, &sum), 0);
  halmoret_release(second);
  EXPECT_EQ(alive, 1);
}

// A callee that releases the caller's only reference while it runs: the
// object ends after the call, not during it.
TEST_F(CInterface, TheObjectOutlivesACallThatReleasesIt) {
  int aliveDuringCall = 0;
  // Runs inside the call. The count is read after the release and must still be 1, which requires
  // halmoret_invoke to hold a reference of its own until the handler has returned. Clearing
  // `probe` keeps the fixture from releasing it again.
  onDrop = [&] {
    halmoret_release(probe);
    probe = nullptr;
    aliveDuringCall = alive;
  };
  halmoret_object* only = probe;
  EXPECT_EQ(halmoret_invoke(only, nullptr, "Drop", nullptr, 0, nullptr), 0) << halmoret_error_text();
  // The lambda captures locals of this test by reference, so it must not outlast them.
  onDrop = nullptr;
  EXPECT_EQ(aliveDuringCall, 1);
  EXPECT_EQ(alive, 0);
}

// Each bad call fails with the number and text the C++ runtime gives for
// the same call, or with 5 naming the NULL; the result is left empty.
TEST_F(CInterface, FailuresAreTheRuntimesErrors) {
  // A second probe, called through C++, supplies the expected texts, so the table follows the
  // runtime's wording instead of repeating it.
  ObjectPtr same = std::make_shared<Probe>();
  auto cxx = [&](const char* member, Args args) { return same->invoke(member, std::move(args)).error(); };
  halmoret_arg text = {halmoret_variant_string("x"), 0};
  halmoret_arg oneI2 = {halmoret_variant_i2(1), 0};
  // Copies the struct, not the string: `text` and this array share one allocation, which is why it
  // is cleared once, through `text`, at the end.
  halmoret_arg mismatched[] = {text, oneI2};
  halmoret_arg badTag = {{static_cast<halmoret_vartype>(17), {.i4 = 0}}, 0};
  // The bad tag sits at index 1 and the expected message says argument 2, so messages count from
  // one.
  halmoret_arg badTagged[] = {oneI2, badTag};
  halmoret_object* none = nullptr;
  struct Case {
    const char* name;
    std::function<std::int32_t(halmoret_variant*)> call;
    std::int32_t number;
    std::string text;
    // Selects the output to check: `none` when set, otherwise the result variant. It is also set
    // for the identity call without a destination, which creates nothing but never touches the
    // variant, so that would still hold its 7.
    bool creates = false;
  };
  const Case cases[] = {
      {"no such member", [&](halmoret_variant* r) { return halmoret_invoke(probe, nullptr, "Push", nullptr, 0, r); },
       errc::NoMember, cxx("Push", {}).description()},
      {"too few arguments", [&](halmoret_variant* r) { return halmoret_invoke(probe, nullptr, "Add", &oneI2, 1, r); },
       errc::WrongArguments, cxx("Add", {Arg::byValue(std::int16_t{1})}).description()},
      {"type mismatch", [&](halmoret_variant* r) { return halmoret_invoke(probe, nullptr, "Add", mismatched, 2, r); },
       errc::TypeMismatch, cxx("Add", {Arg::byValue("x"), Arg::byValue(std::int16_t{1})}).description()},
      {"method fails", [&](halmoret_variant* r) { return halmoret_invoke(probe, nullptr, "Fail", nullptr, 0, r); },
       errc::Failed, "told to fail"},
      {"no such interface", [&](halmoret_variant* r) { return halmoret_invoke(probe, "Other", "Fail", nullptr, 0, r); },
       errc::NoInterface, same->invoke("Other", "Fail", {}).error().description()},
      {"unknown variant type", [&](halmoret_variant* r) { return halmoret_invoke(probe, nullptr, "Add", badTagged, 2, r); },
       errc::InvalidCall, "halmoret_invoke: argument 2 has no variant type 17"},
      {"NULL object", [&](halmoret_variant* r) { return halmoret_invoke(nullptr, nullptr, "Fail", nullptr, 0, r); },
       errc::ObjectNotSet, "Object variable not set"},
      {"NULL member", [&](halmoret_variant* r) { return halmoret_invoke(probe, nullptr, nullptr, nullptr, 0, r); },
       errc::InvalidCall, "halmoret_invoke: member is NULL"},
      {"NULL args", [&](halmoret_variant* r) { return halmoret_invoke(probe, nullptr, "Add", nullptr, 2, r); },
       errc::InvalidCall, "halmoret_invoke: args is NULL"},
      {"unknown ProgID", [&](halmoret_variant*) { return halmoret_create_object("Nobody.Here", &none); },
       errc::CannotCreate, CreateObject("Nobody.Here").error().description(), true},
      {"NULL ProgID", [&](halmoret_variant*) { return halmoret_create_object(nullptr, &none); }, errc::InvalidCall,
       "halmoret_create_object: prog_id is NULL", true},
      {"NULL object out", [&](halmoret_variant*) { return halmoret_create_object("Test.Probe", nullptr); },
       errc::InvalidCall, "halmoret_create_object: object is NULL", true},
      {"identity of an unknown ProgID", [&](halmoret_variant* r) { return halmoret_clsid_from_progid("Nobody.Here", r); },
       errc::CannotCreate, ClsidFromProgId("Nobody.Here").error().description()},
      {"identity of a NULL ProgID", [&](halmoret_variant* r) { return halmoret_clsid_from_progid(nullptr, r); },
       errc::InvalidCall, "halmoret_clsid_from_progid: prog_id is NULL"},
      {"identity put nowhere", [&](halmoret_variant*) { return halmoret_clsid_from_progid("Test.Probe", nullptr); },
       errc::InvalidCall, "halmoret_clsid_from_progid: clsid is NULL", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Starts with a value in it, so a failing call that leaves the result untouched is caught by
    // the check for empty.
    halmoret_variant result = halmoret_variant_i2(7);
    EXPECT_EQ(c.call(&result), c.number);
    EXPECT_EQ(halmoret_error_number(), c.number);
    EXPECT_EQ(halmoret_error_text(), c.text);
    if (c.creates)
      EXPECT_EQ(none, nullptr);
    else
      EXPECT_EQ(result.type, HALMORET_EMPTY);
  }
  halmoret_variant_clear(&text.value);
  // The next success clears the error.
  EXPECT_EQ(halmoret_invoke(probe, nullptr, "Child", nullptr, 0, nullptr), 0);
  // The child made by the call above had nowhere to go, so the runtime must have ended it for the
  // fixture's final count to reach 0.
  EXPECT_EQ(halmoret_error_number(), 0);
  EXPECT_STREQ(halmoret_error_text(), "");
}

TEST_F(CInterface, TheIdentityOfAProgIdIsAStringTheCallerOwns) {
  // Holds a number beforehand, so the string type below can only come from the call. An I2 owns
  // nothing, so overwriting it leaks nothing.
  halmoret_variant clsid = halmoret_variant_i2(7);
  ASSERT_EQ(halmoret_clsid_from_progid("Test.Probe", &clsid), 0) << halmoret_error_text();
  ASSERT_EQ(clsid.type, HALMORET_STRING);
  EXPECT_STREQ(clsid.value.string, "{2C0A7E51-1111-4A2B-9C3D-000000000010}");
  halmoret_variant_clear(&clsid);
}

// A host that drives an object from a second thread: every call, C and
// C++, fails with the one thread error and changes nothing; the
// application's thread goes on as before.
TEST_F(CInterface, CallsFromAnotherThreadFailWithTheThreadError) {
  ObjectPtr same = std::make_shared<Probe>();
  const std::string text = "Called from a thread other than the application's";
  struct Outcome {
    const char* name;
    std::int32_t number;
    std::string text;
  };
  std::vector<Outcome> outcomes;
  // Joined at once, so `outcomes` and the captured locals are never used by two threads at the
  // same time.
  std::thread([&] {
    auto cxx = [&](const char* name, const auto& result) {
      outcomes.push_back({name, result.ok() ? 0 : result.error().number(),
                          result.ok() ? "" : result.error().description()});
    };
    // The call under test is evaluated as the argument, before this body runs, so the text read
    // here belongs to that call.
    auto c = [&](const char* name, std::int32_t number) {
      outcomes.push_back({name, number, halmoret_error_text()});
    };
    cxx("CreateObject", CreateObject("Test.Probe"));
    cxx("ClsidFromProgId", ClsidFromProgId("Test.Probe"));
    cxx("invoke", same->invoke("Child", {}));
    cxx("invoke of an interface", same->invoke("_Probe", "Child", {}));
    halmoret_object* made = nullptr;
    c("halmoret_create_object", halmoret_create_object("Test.Probe", &made));
    halmoret_variant result = halmoret_variant_i2(1);
    c("halmoret_invoke", halmoret_invoke(probe, nullptr, "Child", nullptr, 0, &result));
    c("halmoret_clsid_from_progid", halmoret_clsid_from_progid("Test.Probe", &result));
    halmoret_object* second = halmoret_add_ref(probe);
    // halmoret_add_ref returns a pointer, so refusal shows as null and the number is fetched
    // separately. A success would record 0 and fail the comparison below.
    c("halmoret_add_ref", second ? 0 : halmoret_error_number());
    halmoret_release(probe);  // refused: the reference stays
    c("halmoret_release", halmoret_error_number());
  }).join();
  for (const Outcome& o : outcomes) {
    SCOPED_TRACE(o.name);
    EXPECT_EQ(o.number, HALMORET_E_WRONG_THREAD);
    EXPECT_EQ(o.text, text);
  }
  // `probe` and `same`: nothing was created on the other thread, and the refused release did not
  // end the fixture's probe.
  EXPECT_EQ(alive, 2);
  halmoret_variant child;
  ASSERT_EQ(halmoret_invoke(probe, nullptr, "Child", nullptr, 0, &child), 0) << halmoret_error_text();
  halmoret_variant_clear(&child);
}

// The standard text of each number, as errors' texts start, on any thread:
// what hosts and the Python module write their own errors with.
TEST(CInterfaceErrors, StandardTextsByNumberOnAnyThread) {
  const struct {
    std::int32_t number;
    const char* text;
  } rows[] = {
      {HALMORET_E_INVALID_ARGUMENT, "Invalid procedure call or argument"},
      {HALMORET_E_TYPE_MISMATCH, "Type mismatch"},
      {HALMORET_E_OUT_OF_STACK, "Out of stack space"},
      {HALMORET_E_OBJECT_NOT_SET, "Object variable not set"},
      {HALMORET_E_WRONG_THREAD, "Called from a thread other than the application's"},
      {31337, "Application-defined or object-defined error"},
  };
  // Holds copies, so the comparison after the join does not depend on storage belonging to the
  // finished thread.
  std::vector<std::string> elsewhere;
  std::thread([&] {
    for (const auto& row : rows) elsewhere.emplace_back(halmoret_error_description(row.number));
  }).join();
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    SCOPED_TRACE(rows[i].number);
    EXPECT_STREQ(halmoret_error_description(rows[i].number), rows[i].text);
    EXPECT_EQ(elsewhere[i], rows[i].text);
  }
}

TEST(CInterfaceValues, ClearingFreesWhatTheVariantOwnsAndIgnoresNull) {
  // A NULL text becomes an empty string rather than a null pointer, and any nonzero boolean such
  // as 5 is stored as -1.
  halmoret_variant values[] = {halmoret_variant_string(nullptr), halmoret_variant_string("Τρία"),
                               halmoret_variant_bool(5), halmoret_variant_i4(-1)};
  EXPECT_STREQ(values[0].value.string, "");
  EXPECT_STREQ(values[1].value.string, "Τρία");
  EXPECT_EQ(values[2].value.boolean, -1);
  for (halmoret_variant& v : values) {
    halmoret_variant_clear(&v);
    EXPECT_EQ(v.type, HALMORET_EMPTY);
  }
  // The fixture's destructor relies on null being accepted by halmoret_release, after the test
  // whose callee gives up the probe.
  halmoret_variant_clear(nullptr);
  halmoret_release(nullptr);
  EXPECT_EQ(halmoret_add_ref(nullptr), nullptr);
}

}  // namespace
}  // namespace halmoret::automation
