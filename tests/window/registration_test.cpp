// The registration with the hub one second after loading, and failures that
// have no caller: the tick's and those of the owner's handlers.

#include <gtest/gtest.h>

#include <halmoret/forms/application.h>
#include "forms_testing/scripted_input.h"
#include <halmoret/host/progids.h>
#include "window_fixture.h"

namespace halmoret::window {
namespace {

namespace errc = automation::errc;

const std::string kVKInit = std::string("VKInit(1.2.3.4. ,") + WindowTest::Identity + ")";

class Registration : public WindowTest {
 protected:
  forms::Timer& timer1() { return dynamic_cast<forms::Timer&>(*window->form().find("Timer1")); }
};

TEST_F(Registration, ScanningWindowRegistersOnceAboutASecondAfterLoading) {
  window->Init(automation::True);
  window->setStrClassID(Identity);
  EXPECT_FALSE(timer1().enabled());  // not loaded yet
  window->setTop(100);               // loads
  EXPECT_TRUE(timer1().enabled());
  EXPECT_EQ(timer1().interval(), 1000);
  window->setLeft(1000);
  window->show();
  forms::runEventLoop(300);
  EXPECT_TRUE(hubCalls().empty());
  forms::runEventLoop(1000);
  EXPECT_EQ(hubCalls(), std::vector<std::string>{kVKInit});
  EXPECT_FALSE(timer1().enabled());
  window->setLeft(2000);  // already loaded: no second registration
  forms::runEventLoop(1200);
  EXPECT_EQ(hubCalls(), std::vector<std::string>{kVKInit});
  EXPECT_TRUE(reported.entries().empty());
}

TEST_F(Registration, NonScanningWindowNeverRegisters) {
  window->Init(automation::False);
  window->setHeight(2235);
  window->setWidth(3315);
  window->show();
  EXPECT_FALSE(timer1().enabled());
  forms::runEventLoop(1500);
  EXPECT_TRUE(hubCalls().empty());
}

TEST_F(Registration, SendInitFailureGoesToTheCaller) {
  window->setStrClassID(Identity);
  window->SendInit();
  EXPECT_EQ(hubCalls(), std::vector<std::string>{kVKInit});
  hosts.fail(host::progid::Hub, "VKInit");
  EXPECT_THROW(window->SendInit(), automation::Error);
  EXPECT_TRUE(reported.entries().empty());
}

struct HubFailure {
  const char* name;
  bool missing;  // else VKInit fails
  std::int32_t number;
};

class FailingHubAtTick : public Registration, public ::testing::WithParamInterface<HubFailure> {};

TEST_P(FailingHubAtTick, IsReportedNotRetriedAndTheWindowGoesOn) {
  if (GetParam().missing)
    hosts.setMissing(host::progid::Hub);
  else
    hosts.fail(host::progid::Hub, "VKInit");
  open(automation::True, 0);
  forms::runEventLoop(1300);
  ASSERT_EQ(reported.entries().size(), 1u);
  EXPECT_EQ(reported.entries()[0].number, GetParam().number);
  EXPECT_EQ(reported.entries()[0].where, std::string("Halmoret keyboard ") + Identity + ": VKInit at Timer1 tick");
  EXPECT_FALSE(timer1().enabled());
  forms::runEventLoop(1200);
  EXPECT_EQ(reported.entries().size(), 1u);

  forms::click(window->form(), "cmdAction2");
  EXPECT_EQ(owner.events, std::vector<std::string>{"Pressed()"});
}

INSTANTIATE_TEST_SUITE_P(Window, FailingHubAtTick,
                         ::testing::Values(HubFailure{"VKInitFails", false, errc::Failed},
                                           HubFailure{"HubMissing", true, errc::CannotCreate}),
                         [](const auto& info) { return info.param.name; });

TEST_F(WindowTest, FailingHandlerIsReportedAndEndsTheInput) {
  owner.failing = "Pressed";
  open(automation::True, 0);
  forms::click(window->form(), "cmdAction1");
  EXPECT_EQ(owner.events, std::vector<std::string>{"Pressed()"});  // Test is not raised
  ASSERT_EQ(reported.entries().size(), 1u);
  EXPECT_EQ(reported.entries()[0].number, errc::Failed);
  EXPECT_EQ(reported.entries()[0].description, "the owner failed");
  EXPECT_EQ(reported.entries()[0].where,
            std::string("Halmoret keyboard ") + Identity + ": Pressed handler at cmdAction1 click");

  forms::click(window->form(), "cmdAction3");
  EXPECT_EQ(owner.events.size(), 2u);
  EXPECT_EQ(reported.entries().size(), 2u);
}

TEST_F(WindowTest, FailingHandlerOfAWindowWithoutIdentityIsReported) {
  owner.failing = "TestActivate";
  open(automation::False, 0);
  window->setStrClassID("");
  forms::click(window->form(), "cmdAction1");
  ASSERT_EQ(reported.entries().size(), 1u);
  EXPECT_EQ(reported.entries()[0].where, "Halmoret keyboard (no class ID): TestActivate handler at cmdAction1 click");
}

}  // namespace
}  // namespace halmoret::window
