/*
 * Checks what the calls into a host's components send and how they fail. Most tests run against a
 * reference host that records each call as one line of text, so the order, type and passing mode
 * of the arguments can be compared as strings. That host and the publisher's entry in the
 * process-wide class table belong to the fixture. The remaining tests do without the fixture: one
 * compares the interface descriptions with written signatures, the other enters a hub of its own
 * in the table.
 */
#include <gtest/gtest.h>

#include <functional>

#include <halmoret/automation/class_table.h>
#include <halmoret/host/host_interfaces.h>
#include <halmoret/host/host_services.h>
#include <halmoret/host/progids.h>
#include "refhost/host_components.h"
#include "support/automation_error.h"

namespace halmoret::host {
namespace {

using automation::Error;
namespace errc = automation::errc;

class HostContract : public ::testing::Test {
 protected:
  HostContract() {
    // The entry is there for looking up the identity: its factory returns a null object, so a test
    // that had to create the class would need a real one. `host` is a member and so already built
    // when this runs.
    automation::ClassTable::process().add({progid::Publisher, kPublisher, [] { return automation::ObjectPtr(); }});
  }
  // The table belongs to the process, so the entry would otherwise outlast the fixture and be seen
  // by later tests.
  ~HostContract() override { automation::ClassTable::process().remove(progid::Publisher); }

  // Static, so that the GetClassID case below can name it in a lambda that captures nothing.
  static constexpr const char* kPublisher = "{A3C51E07-6D2B-4B8F-9E14-7F0D2C6B5A13}";
  refhost::HostComponents host;
};

struct CallCase {
  const char* name;
  std::function<void()> call;
  // The expected record. A type comes before each value and & marks an argument passed by
  // reference: VKInit sends i2 1 and the version by value, the identity as &s.
  const char* line;
};

TEST_F(HostContract, EachCallSendsExactlyTheContractsArguments) {
  const std::string id = kPublisher;
  const CallCase cases[] = {
      {"GetClassID", [] { EXPECT_EQ(GetClassID(progid::Publisher), kPublisher); },
       R"(host Pindrel.clsClassID.GetClassID(s "Halmoret.Publisher"))"},
      {"VKInit", [&] { VKInit(id); },
       R"(host Wexmoor.clsWexmoor.VKInit(i2 1, s "1.2.3.4. ", &s "{A3C51E07-6D2B-4B8F-9E14-7F0D2C6B5A13}"))"},
      {"VKPressed", [&] { VKPressed(id); },
       R"(host Wexmoor.clsWexmoor.VKPressed(&s "{A3C51E07-6D2B-4B8F-9E14-7F0D2C6B5A13}"))"},
      {"VKGoNext", [&] { VKGoNext(id); },
       R"(host Wexmoor.clsWexmoor.VKGoNext(&s "{A3C51E07-6D2B-4B8F-9E14-7F0D2C6B5A13}"))"},
      {"VKRemoveMe", [&] { VKRemoveMe(id); },
       R"(host Wexmoor.clsWexmoor.VKRemoveMe(&s "{A3C51E07-6D2B-4B8F-9E14-7F0D2C6B5A13}"))"},
      {"Communicate", [&] { Communicate("όλοι μόνος πάντα άγγελος", id); },
       R"(host Interface.Sentence.Communicate(&s "όλοι μόνος πάντα άγγελος", &s "{A3C51E07-6D2B-4B8F-9E14-7F0D2C6B5A13}"))"},
  };
  for (const CallCase& c : cases) {
    SCOPED_TRACE(c.name);
    host.clearCalls();
    c.call();
    // Comparing the whole list catches an extra call as well as a wrong one, hence the clearing
    // before each case.
    EXPECT_EQ(host.lines(), std::vector<std::string>{c.line});
  }
}

TEST_F(HostContract, TheHubKeepsRegisteredKeyboardsUntilRemoved) {
  VKInit("{K1}");
  VKInit("{K2}");
  // A repeated identity adds no second entry and keeps its place: the list stays {K1}, {K2}.
  VKInit("{K1}");
  EXPECT_EQ(host.registeredKeyboards(), (std::vector<std::string>{"{K1}", "{K2}"}));
  VKRemoveMe("{K1}");
  EXPECT_EQ(host.registeredKeyboards(), std::vector<std::string>{"{K2}"});
}

TEST_F(HostContract, MissingOrFailingComponentsEndTheCallWithTheirError) {
  struct FailCase {
    const char* name;
    std::function<void()> stage;
    std::int32_t number;
    const char* text;
    // 0 when the hub can't be created, as no call reaches it; 1 when the hub hears the call and
    // then fails it.
    std::size_t callsHeard;
  };
  const FailCase cases[] = {
      {"hub missing", [&] { host.setMissing(progid::Hub); }, errc::CannotCreate,
       "Can't create object: no class is registered as \"Wexmoor.clsWexmoor\"", 0},
      {"VKPressed failing", [&] { host.fail(progid::Hub, "VKPressed"); }, errc::Failed,
       "Wexmoor.clsWexmoor.VKPressed failed (told to fail)", 1},
  };
  for (const FailCase& c : cases) {
    SCOPED_TRACE(c.name);
    host.clearCalls();
    c.stage();
    EXPECT_AUTOMATION_ERROR(VKPressed("{K}"), c.number, c.text);
    // Must come before the successful press below, which would be heard too.
    EXPECT_EQ(host.calls().size(), c.callsHeard);
    // Undoes the staged failure, so that the same call works again and the next case starts from a
    // whole host.
    host.restore();
    EXPECT_NO_THROW(VKPressed("{K}"));
  }
}

TEST_F(HostContract, GetClassIdOfAnUnknownProgIdFails) {
  EXPECT_AUTOMATION_ERROR(GetClassID("Nobody.Here"), errc::CannotCreate,
                          "Can't create object: no class is registered as \"Nobody.Here\"");
}

// The public descriptions a host implements and calls, member by member: by
// reference exactly where the keyboard passes a variable.
TEST(HostInterfaces, SayWhatTheContractSays) {
  struct Case {
    const automation::InterfaceInfo& info;
    std::vector<std::string> members;
  };
  const Case cases[] = {
      {classIdInterface(), {"GetClassID(ProgID s)"}},
      {hubInterface(),
       {"VKInit(Kind i2, Version s, &CLSID s)", "VKPressed(&CLSID s)", "VKGoNext(&CLSID s)", "VKRemoveMe(&CLSID s)"}},
      {sentenceInterface(), {"Communicate(&Text s, &CLSID s)"}},
      {configurationInterface(), {"Configure(Data s, PubID s)"}},
      {lindquayInterface(),
       {"Timer(ID i2, CLSID s, nType i2)", "SetColor(BgColor i4, FgColor i4, DirectedScanning i2)", "NextVK(CLSID s)",
        "CloseVK()", "HideVK()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.info.name);
    std::vector<std::string> members;
    for (const automation::MemberInfo& m : c.info.members) members.push_back(automation::signature(m));
    EXPECT_EQ(members, c.members);
  }
  // The same kind and version, trailing space included, that the VKInit case above expects to be
  // sent.
  EXPECT_EQ(VKInitKind, 1);
  EXPECT_STREQ(VKInitVersion, "1.2.3.4. ");
}

// A hub that writes into the identity it receives by reference must not
// change the keyboard's own identity.
TEST(HostContractIdentity, SurvivesAHubThatWritesToIt) {
  // Static because a local class can't use the function's automatic variables. The `true` declares
  // CLSID as by reference.
  static const automation::InterfaceInfo info{
      "_Hub", "{00000000-0000-0000-0000-0000000000AB}",
      {{"VKPressed", {{"CLSID", automation::VarType::String, true}}}}};
  struct Scribbler : automation::Object {
    Scribbler() {
      implement(info, {{"VKPressed", [](automation::Args& a) {
                          a[0].set("scribbled");
                          return automation::Variant();
                        }}});
    }
  };
  automation::ClassTable::process().add({progid::Hub, "{X}", [] { return std::make_shared<Scribbler>(); }});
  const std::string id = "{MINE}";
  VKPressed(id);
  EXPECT_EQ(id, "{MINE}");
  automation::ClassTable::process().remove(progid::Hub);
}

}  // namespace
}  // namespace halmoret::host
