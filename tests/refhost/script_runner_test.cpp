// The script runner against fake classes and the recording host components:
// one transcript line per host call and per command result, in order.

#include <gtest/gtest.h>

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/events.h>
#include <halmoret/host/progids.h>
#include "refhost/host_session.h"
#include "refhost/script_runner.h"

namespace halmoret::refhost {
namespace {

using namespace automation;

// Runs whole scripts through a HostSession and a ScriptRunner and compares the complete
// transcript, so a missing, extra or misplaced line fails a test. The fake class Echo speaks
// through the sentence component, whose recorder writes a "host" line; the "ok" or "error" line of
// a command comes after the host calls it caused. This description and the next one both have a
// member Say, which shows the interface a call reached. The fixture enters Echo in the
// process-wide class table and takes it out again.
const InterfaceInfo& echoInterface() {
  static const InterfaceInfo info{"_Echo", "{11111111-0000-0000-0000-000000000001}",
                                  {{"Twice", {{"n", VarType::I2, true}}}, {"Say", {{"text", VarType::String}}}}};
  return info;
}
// Ping exists here and not in _Echo, so a call to it without an interface name shows that the
// search goes on past the default interface.
const InterfaceInfo& otherInterface() {
  static const InterfaceInfo info{"Other", "{11111111-0000-0000-0000-000000000002}",
                                  {{"Say", {{"text", VarType::String}}}, {"Ping", {}}}};
  return info;
}

// Says on the transcript what it was called with, through the sentence
// component, so the order of calls shows.
class Echo final : public Object {
 public:
  Echo() {
    // The comma expressions let a lambda do its work and still return an empty Variant in one
    // statement. Twice writes its result back into its argument: 4 passed by reference becomes 8.
    implement(echoInterface(), {{"Twice", [](Args& a) { return a[0].set(Variant(std::int16_t(a[0].get().toI2() * 2))), Variant(); }},
                                {"Say", [](Args& a) { return communicate("default " + a[0].get().toString()), Variant(); }}});
    // Ping reports an error as unhandled but does not fail itself, so its transcript has the
    // "unhandled" line followed by "ok".
    implement(otherInterface(), {{"Say", [](Args& a) { return communicate("other " + a[0].get().toString()), Variant(); }},
                                 {"Ping", noArgs([] { reportUnhandled(Error(errc::Failed, "ping failed"), "Echo.Ping"); })}});
  }
  // Makes the moment of release visible in the transcript. It needs a working sentence component,
  // so a script that makes Communicate fail has to restore it before the object goes.
  ~Echo() override { communicate("terminated"); }

 private:
  static void communicate(const std::string& text) {
    Variant t(text), id("");
    // The first value() is for creating the component and the second for the call. A failure in
    // either leaves this function as an exception, which becomes the error line of the script
    // command.
    CreateObject(host::progid::Sentence).value()->invoke("Communicate", {Arg::byRef(t), Arg::byRef(id)}).value();
  }
};

class ScriptRunnerTest : public testing::Test {
 protected:
  ScriptRunnerTest() {
    ClassTable::process().add({"Test.Echo", "{11111111-0000-0000-0000-000000000010}", [] { return std::make_shared<Echo>(); }});
    // Gives the publisher's ProgID a known class id, ending in FF, which is what an id argument
    // turns into in the first test below.
    ClassTable::process().add({host::progid::Publisher, "{11111111-0000-0000-0000-0000000000FF}",
                               [] { return std::make_shared<Echo>(); }});
  }
  ~ScriptRunnerTest() override {
    ClassTable::process().remove("Test.Echo");
    ClassTable::process().remove(host::progid::Publisher);
  }

  std::vector<std::string> run(std::string_view script) {
    std::vector<std::string> lines;
    {
      // The inner scope ends before lines is returned, so objects the script left over are
      // released while their output can still be collected. The runner is declared second and so
      // destroyed first, while the session is still there to record their last call.
      HostSession session([&](const std::string& line) { lines.push_back(line); });
      ScriptRunner runner(session);
      runner.run(parseScript(script, "t.hscript"));
    }
    return lines;
  }
};

TEST_F(ScriptRunnerTest, CallsGoToTheDefaultInterfaceFirstOrToTheNamedOne) {
  EXPECT_EQ(run("create e Test.Echo\n"
                "call e Say s:\"hi\"\n"
                "call e Other.Say id\n"
                "call e Ping\n"
                "call e Twice &i2:4\n"),
            (std::vector<std::string>{
                "ok",
                R"(host Interface.Sentence.Communicate(&s "default hi", &s ""))", "ok",
                R"(host Interface.Sentence.Communicate(&s "other {11111111-0000-0000-0000-0000000000FF}", &s ""))", "ok",
                "unhandled 440: ping failed (Echo.Ping)", "ok",
                "ok",
                // Left over at the end of the script, released then.
                R"(host Interface.Sentence.Communicate(&s "terminated", &s ""))"}));
}

TEST_F(ScriptRunnerTest, FailingCallsReportTheirErrorAndTheScriptGoesOn) {
  // A failed command leaves one error line and the next command still runs. The first release
  // writes "terminated" before its own "ok"; the second finds no object under the name and gives
  // error 91.
  EXPECT_EQ(run("call e Ping\n"
                "create e No.Such\n"
                "create e Test.Echo\n"
                "call e Missing\n"
                "call e Nothing.Ping\n"
                "call e Twice\n"
                "call e Twice s:\"x\"\n"
                "state e\n"
                "click e cmdAction1\n"
                "release e\n"
                "release e\n"),
            (std::vector<std::string>{
                "error 91: Object variable not set: no object named e",
                "error 429: Can't create object: no class is registered as \"No.Such\"",
                "ok",
                "error 438: Object doesn't support this property or method: Missing",
                "error 430: Class doesn't support the expected interface: Nothing",
                "error 450: Wrong number of arguments: Twice(&n i2) takes 1, given 0",
                "error 13: Type mismatch: cannot convert s to i2 in argument 1 (n) of Twice",
                "error 430: the object has no keyboard window (it does not implement WindowOwner)",
                "error 430: the object has no keyboard window (it does not implement WindowOwner)",
                R"(host Interface.Sentence.Communicate(&s "terminated", &s ""))", "ok",
                "error 91: Object variable not set: no object named e"}));
}

TEST_F(ScriptRunnerTest, HostComponentsFailOrGoMissingUntilRestored) {
  // The two faults differ in the transcript: a missing component cannot be created, so no host
  // call appears, while a failing one records the call first and then returns the error.
  EXPECT_EQ(run("missing Interface.Sentence\n"
                "create s Interface.Sentence\n"
                "restore\n"
                "fail Interface.Sentence Communicate\n"
                "create e Test.Echo\n"
                "call e Say s:\"x\"\n"
                "restore\n"
                "call e Say s:\"y\"\n"),
            (std::vector<std::string>{
                "ok", "error 429: Can't create object: no class is registered as \"Interface.Sentence\"", "ok",
                "ok", "ok",
                R"(host Interface.Sentence.Communicate(&s "default x", &s ""))",
                "error 440: Interface.Sentence.Communicate failed (told to fail)", "ok",
                R"(host Interface.Sentence.Communicate(&s "default y", &s ""))", "ok",
                R"(host Interface.Sentence.Communicate(&s "terminated", &s ""))"}));
}

TEST_F(ScriptRunnerTest, CreatingUnderATakenNameReleasesTheOldObjectAfterTheNewOneExists) {
  // The first "terminated" stands before the "ok" of the second create and belongs to the replaced
  // object; the last one is the new object, released at the end of the script.
  EXPECT_EQ(run("create e Test.Echo\n"
                "call e Say s:\"first\"\n"
                "create e Test.Echo\n"),
            (std::vector<std::string>{"ok", R"(host Interface.Sentence.Communicate(&s "default first", &s ""))", "ok",
                                      R"(host Interface.Sentence.Communicate(&s "terminated", &s ""))", "ok",
                                      R"(host Interface.Sentence.Communicate(&s "terminated", &s ""))"}));
}

TEST(HostSession, PutsThePreviousUnhandledReporterBack) {
  std::vector<std::string> outside;
  setUnhandledReporter([&](const Error& e, std::string_view where) { outside.push_back(unhandledLine(e, where)); });
  std::vector<std::string> inside;
  {
    HostSession session([&](const std::string& line) { inside.push_back(line); });
    reportUnhandled(Error(errc::Failed), "tick");
  }
  reportUnhandled(Error(errc::Overflow), "later");
  // The reporter is process-wide and its lambda refers to the local vector outside, so it has to
  // be cleared before this test returns.
  setUnhandledReporter({});
  EXPECT_EQ(inside, std::vector<std::string>{"unhandled 440: Automation error (tick)"});
  EXPECT_EQ(outside, std::vector<std::string>{"unhandled 6: Overflow (later)"});
}

}  // namespace
}  // namespace halmoret::refhost
