/*
 * Checks the automation runtime from the caller's side: Variant conversions, calls by name through
 * invoke, creation by ProgID, and events. Probe is the usual callee, with two interfaces that
 * share a member name. Failures of invoke, CreateObject and raise come back as results to inspect,
 * while convertedTo and implement throw. The class table and the unhandled reporter belong to the
 * whole process, so the tests that change them undo the change at their end.
 */
#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <optional>

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/events.h>
#include <halmoret/automation/object.h>
#include "support/automation_error.h"

namespace halmoret::automation {
namespace {

// An object with one interface whose members record what they were given.
const InterfaceInfo& probeInterface() {
  static const InterfaceInfo info{"_Probe",
                                  "{11111111-2222-3333-4444-555555555555}",
                                  {
                                      {"Add", {{"a", VarType::I2}, {"b", VarType::I4}}},
                                      {"Bump", {{"n", VarType::I2, true}}},
                                      {"Echo", {{"text", VarType::String}}},
                                      {"Fail", {}},
                                  }};
  return info;
}

const InterfaceInfo& extraInterface() {
  // Echo is also in _Probe but takes no argument here, and Only is in this interface alone, so a
  // test can tell which interface answered.
  static const InterfaceInfo info{"Extra", "{11111111-2222-3333-4444-666666666666}", {{"Echo", {}}, {"Only", {}}}};
  return info;
}

class Probe : public Object {
 public:
  Probe() {
    // Methods read their arguments by position, after conversion to the declared types. In Bump,
    // adding 1 to a 16-bit value gives an int, and the cast keeps the stored value an i2. Fail
    // only throws, so without its written return type the lambda would be deduced to return void.
    implement(probeInterface(),
              {
                  {"Add", [](Args& a) { return Variant(a[0].get().toI4() + a[1].get().toI4()); }},
                  {"Bump", [](Args& a) { a[0].set(std::int16_t(a[0].get().toI2() + 1)); return Variant(); }},
                  {"Echo", [](Args& a) { return a[0].get(); }},
                  {"Fail", [](Args&) -> Variant { throw Error(errc::Failed, "told to fail"); }},
              });
    implement(extraInterface(), {{"Echo", [](Args&) { return Variant("extra"); }},
                                 {"Only", [](Args&) { return Variant("only"); }}});
  }
};

TEST(Variant, ConversionsFollowTheAutomationRules) {
  // 300 lies within -32768 to 32767, so it narrows without error. True becomes -1, not 1, and 5
  // reads back as True.
  EXPECT_EQ(Variant(std::int32_t{300}).toI2(), 300);
  EXPECT_EQ(Variant(True).toI2(), -1);
  EXPECT_EQ(Variant(std::int16_t{-7}).toString(), "-7");
  EXPECT_EQ(Variant(std::int32_t{5}).toBool(), True);
  EXPECT_EQ(Variant().toString(), "");
}

TEST(Variant, ConversionFailuresCarryNumberAndText) {
  struct Case {
    const char* name;
    Variant value;
    VarType target;
    std::int32_t number;
  };
  // 40000 is above 32767 and the 32-bit minimum is below -32768, so both ends of the range are
  // tried. "12" is refused although it is all digits: strings are not parsed here. An empty value
  // turns into a string but not into a number.
  const Case cases[] = {
      {"i4 too large for i2", Variant(std::int32_t{40000}), VarType::I2, errc::Overflow},
      {"i4 too small for i2", Variant(std::numeric_limits<std::int32_t>::min()), VarType::I2, errc::Overflow},
      {"string to number", Variant("12"), VarType::I2, errc::TypeMismatch},
      {"empty to number", Variant(), VarType::I4, errc::TypeMismatch},
      {"number to object", Variant(std::int16_t{1}), VarType::Object, errc::TypeMismatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto e = halmoret::testing::thrownError([&] { (void)c.value.convertedTo(c.target); });
    ASSERT_TRUE(e) << "no error";
    EXPECT_EQ(e->number(), c.number);
    EXPECT_FALSE(e->description().empty());
  }
}

TEST(Variant, DescribesValuesForTranscripts) {
  EXPECT_EQ(Variant(std::int16_t{1}).describe(), "i2 1");
  EXPECT_EQ(Variant(std::int32_t{255}).describe(), "i4 255");
  EXPECT_EQ(Variant("a \"b\" \\").describe(), R"(s "a \"b\" \\")");
  Variant v = "x";
  EXPECT_EQ(describe({Arg::byValue(std::int16_t{1}), Arg::byRef(v)}), "i2 1, &s \"x\"");
}

TEST(Invoke, ConvertsArgumentsToTheDeclaredTypes) {
  Probe p;
  // The argument types are the reverse of the declared i2 and i4, so 2 is narrowed and 3 is
  // widened before the method adds them.
  Result<Variant> r = p.invoke("Add", {Arg::byValue(std::int32_t{2}), Arg::byValue(std::int16_t{3})});
  ASSERT_TRUE(r.ok()) << toString(r.error());
  EXPECT_EQ(r.value(), Variant(std::int32_t{5}));
}

TEST(Invoke, ByReferenceWritesThroughToTheCallersVariable) {
  Probe p;
  // The variable has to hold an i2 already: a by-reference argument is checked, not converted, as
  // the i4 case in the next test shows.
  Variant n = std::int16_t{41};
  ASSERT_TRUE(p.invoke("Bump", {Arg::byRef(n)}).ok());
  EXPECT_EQ(n, Variant(std::int16_t{42}));
  // A value passed to a by-reference parameter is the callee's own copy.
  ASSERT_TRUE(p.invoke("Bump", {Arg::byValue(std::int16_t{1})}).ok());
}

TEST(Invoke, BadCallsComeBackAsErrors) {
  struct Case {
    const char* name;
    const char* member;
    // Builds the arguments from a variable owned by the loop, because a by-reference argument
    // refers to it for the length of the call.
    std::function<Args(Variant&)> args;
    std::int32_t number;
    const char* text;
  };
  // 70000 is a number but exceeds 32767, so it gives Overflow, while "x" gives TypeMismatch; both
  // texts locate the argument by position, counted from 1, and by name. The last case throws
  // inside the method, and invoke hands that error back with its number and text unchanged.
  const Case cases[] = {
      {"unknown member", "Nope", [](Variant&) { return Args{}; }, errc::NoMember,
       "Object doesn't support this property or method: Nope"},
      {"too few arguments", "Add", [](Variant&) { return Args{Arg::byValue(std::int16_t{1})}; },
       errc::WrongArguments, "Wrong number of arguments: Add(a i2, b i4) takes 2, given 1"},
      {"too many arguments", "Fail", [](Variant&) { return Args{Arg::byValue(std::int16_t{1})}; },
       errc::WrongArguments, "Wrong number of arguments: Fail() takes 0, given 1"},
      {"wrong type by value", "Add", [](Variant&) { return Args{Arg::byValue("x"), Arg::byValue(std::int16_t{1})}; },
       errc::TypeMismatch, "Type mismatch: cannot convert s to i2 in argument 1 (a) of Add"},
      {"wrong type by reference", "Bump", [](Variant& v) { v = std::int32_t{1}; return Args{Arg::byRef(v)}; },
       errc::TypeMismatch, "Type mismatch: argument 1 (n) of Bump is passed by reference as i4, expects i2"},
      {"overflow", "Add", [](Variant&) { return Args{Arg::byValue(std::int32_t{70000}), Arg::byValue(std::int16_t{1})}; },
       errc::Overflow, "Overflow: 70000 does not fit a 16-bit integer in argument 1 (a) of Add"},
      {"failing callee", "Fail", [](Variant&) { return Args{}; }, errc::Failed, "told to fail"},
  };
  Probe p;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Variant variable;
    Result<Variant> r = p.invoke(c.member, c.args(variable));
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().number(), c.number);
    EXPECT_EQ(r.error().description(), c.text);
  }
}

// An object whose member calls itself until the runtime refuses: exactly
// MaxNestedCalls calls run, and the one deeper fails with 28.
TEST(Invoke, CallsNestExactlyAsDeepAsTheLimitSays) {
  // Static because a local class cannot use the automatic variables of the function around it.
  static const InterfaceInfo info{"_Deep", "{11111111-2222-3333-4444-777777777777}", {{"Again", {}}}};
  struct Deep : Object {
    Deep() {
      implement(info, {{"Again", [this](Args&) {
                          ++calls;
                          if (calls > 1000) return Variant();  // the test's own bound, should there be no limit
                          // Bodies 1 to 64 each get here. The call made from the 64th is refused
                          // before its body runs, so calls stays at 64. The 64th still returns a
                          // value, so every call above it succeeds and a single refusal is
                          // recorded.
                          Result<Variant> inner = invoke("Again", {});
                          if (!inner && !refusal) refusal = inner.error();
                          return Variant();
                        }}});
    }
    int calls = 0;
    std::optional<Error> refusal;
  };
  const auto deep = std::make_shared<Deep>();
  ASSERT_TRUE(deep->invoke("Again", {}).ok());
  EXPECT_EQ(deep->calls, MaxNestedCalls);
  ASSERT_TRUE(deep->refusal);
  EXPECT_EQ(deep->refusal->number(), errc::OutOfStack);
  EXPECT_EQ(deep->refusal->description(), "Out of stack space: calls into objects are nested more than 64 deep");
}

TEST(Invoke, PlainNamesTryTheDefaultInterfaceFirst) {
  Probe p;
  // A plain name finds _Probe's Echo, and Extra's Echo is reached by naming its interface. Only is
  // not in _Probe, so the search goes on to Extra. An interface may be named by its id as well.
  EXPECT_EQ(p.invoke("Echo", {Arg::byValue("default")}).value(), Variant("default"));
  EXPECT_EQ(p.invoke("Extra", "Echo", {}).value(), Variant("extra"));
  EXPECT_EQ(p.invoke("Only", {}).value(), Variant("only"));
  EXPECT_EQ(p.invoke("{11111111-2222-3333-4444-666666666666}", "Only", {}).value(), Variant("only"));
  EXPECT_EQ(p.invoke("Missing", "Echo", {}).error().number(), errc::NoInterface);
  // Naming an interface limits the search to it: Add exists on the object but is not found through
  // Extra.
  EXPECT_EQ(p.invoke("Extra", "Add", {}).error().number(), errc::NoMember);
  EXPECT_TRUE(p.supports("Extra"));
  EXPECT_FALSE(p.supports("extra"));
}

TEST(Implement, RefusesAnIncompleteOrStrayBinding) {
  struct Partial : Object {
    explicit Partial(bool stray) {
      std::vector<std::pair<std::string, Method>> methods = {{"Echo", [](Args&) { return Variant(); }}};
      if (stray) methods.push_back({"Stray", [](Args&) { return Variant(); }});
      implement(extraInterface(), std::move(methods));
    }
  };
  // Only has no method here, so implement throws out of the constructor and no half-bound object
  // comes into being.
  EXPECT_THROW(Partial(false), Error);
  EXPECT_THROW(Partial(true), Error);
}

TEST(ClassTable, CreatesByProgIdAndNamesAnUnknownOne) {
  ClassTable::process().add({"Test.Probe", "{AAAAAAAA-0000-0000-0000-000000000001}", [] {
                               return std::make_shared<Probe>();
                             }});
  // The class is registered but its factory throws; CreateObject returns the thrown error as its
  // result, with the text intact.
  ClassTable::process().add({"Test.Refuses", "{AAAAAAAA-0000-0000-0000-000000000002}", []() -> ObjectPtr {
                               throw Error(errc::Failed, "the utility is not running");
                             }});
  Result<ObjectPtr> made = CreateObject("Test.Probe");
  ASSERT_TRUE(made.ok());
  EXPECT_TRUE(made.value()->supports("_Probe"));
  EXPECT_EQ(ClsidFromProgId("Test.Probe").value(), "{AAAAAAAA-0000-0000-0000-000000000001}");

  Result<ObjectPtr> unknown = CreateObject("test.probe");
  ASSERT_FALSE(unknown.ok());
  EXPECT_EQ(unknown.error().number(), errc::CannotCreate);
  EXPECT_EQ(unknown.error().description(), "Can't create object: no class is registered as \"test.probe\"");

  Result<ObjectPtr> refused = CreateObject("Test.Refuses");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().description(), "the utility is not running");
  ClassTable::process().remove("Test.Probe");
  ClassTable::process().remove("Test.Refuses");
  EXPECT_FALSE(CreateObject("Test.Probe").ok());
}

TEST(Events, ReachTheOwnersPrefixedMemberByReference) {
  // The handler's name is the sink's prefix, an underscore and the event's name: frmObj and
  // Navigate give frmObj_Navigate.
  static const InterfaceInfo sinkInterface{
      "_Owner", "{11111111-2222-3333-4444-777777777777}", {{"frmObj_Navigate", {{"KeyCode", VarType::I2, true}}}}};
  struct Owner : Object {
    std::int16_t seen = 0;
    Owner() {
      implement(sinkInterface, {{"frmObj_Navigate", [this](Args& a) {
                                   seen = a[0].get().toI2();
                                   a[0].set(std::int16_t{0});
                                   return Variant();
                                 }}});
    }
  } owner;
  // The source is given a pointer to the sink, and the sink acts on owner. Destruction runs in
  // reverse order of declaration, so neither outlives what it refers to.
  MemberSink sink(owner, "frmObj");
  EventSource source;
  Variant key = std::int16_t{75};
  EXPECT_TRUE(source.raise("Navigate", {Arg::byRef(key)}).ok());  // no sink yet
  EXPECT_EQ(owner.seen, 0);

  source.connect(&sink);
  EXPECT_TRUE(source.raise("Navigate", {Arg::byRef(key)}).ok());
  EXPECT_EQ(owner.seen, 75);
  EXPECT_EQ(key, Variant(std::int16_t{0}));
  EXPECT_TRUE(source.raise("TestActivate", {}).ok());  // no handler: no effect
  // A missing handler counts as success, but one that exists and cannot be called is an error: "x"
  // does not convert to the i2 KeyCode.
  Status bad = source.raise("Navigate", {Arg::byValue("x")});
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().number(), errc::TypeMismatch);
}

TEST(Events, UnhandledFailuresGoToTheInstalledReporter) {
  std::string seen;
  // The lambda refers to the local seen, so the previous reporter has to be back in place before
  // this test returns.
  UnhandledReporter previous = setUnhandledReporter(
      [&](const Error& e, std::string_view where) { seen = toString(e) + " @ " + std::string(where); });
  reportUnhandled(Error(errc::CannotCreate), "keyboard {X}: VKInit at Timer1 tick");
  setUnhandledReporter(previous);
  EXPECT_EQ(seen, "error 429: Can't create object @ keyboard {X}: VKInit at Timer1 tick");
}

}  // namespace
}  // namespace halmoret::automation
