// The registration with the hub one second after loading (at a short
// injected delay, but for the check of the second itself), and failures
// that have no caller: the tick's and those of the owner's handlers.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include <halmoret/forms/application.h>
#include "forms_testing/scripted_input.h"
#include <halmoret/host/progids.h>
#include "support/registration_delay.h"
#include "window_fixture.h"

namespace halmoret::window {
namespace {

namespace errc = automation::errc;

// hubCalls() joins arguments with a bare comma, so the space before the comma here belongs to the
// first argument, and the tests compare the text exactly.
const std::string kVKInit = std::string("VKInit(1.2.3.4. ,") + WindowTest::Identity + ")";

using std::chrono::milliseconds;
using testing::ShortRegistrationDelay;

// Long enough for a tick due in ShortRegistrationDelay::Milliseconds on a
// loaded machine; a registration that has not come by then is missing.
constexpr milliseconds TickDeadline{5000};

// The cast is to a reference, so a control of another type under this name throws std::bad_cast
// instead of yielding a null pointer.
forms::Timer& timer1Of(FrmHalmoret& window) { return dynamic_cast<forms::Timer&>(*window.form().find("Timer1")); }

TEST(RegistrationDelay, IsASecondUnlessATestShortensIt) {
  EXPECT_EQ(timer1Of(*std::make_shared<FrmHalmoret>()).interval(), 1000);
  {
    // The guard acts for its scope only: the window made inside the block gets the short interval,
    // and the one made after it gets 1000 again.
    const ShortRegistrationDelay shortened;
    EXPECT_EQ(timer1Of(*std::make_shared<FrmHalmoret>()).interval(), ShortRegistrationDelay::Milliseconds);
  }
  EXPECT_EQ(timer1Of(*std::make_shared<FrmHalmoret>()).interval(), 1000) << "the second is back for later windows";
}

// The base comes first, so the fixture's window is made with the short delay.
class Registration : protected ShortRegistrationDelay, public WindowTest {
 protected:
  forms::Timer& timer1() { return timer1Of(*window); }
  // Returns as soon as the hub has had a call of whatever kind, so callers still compare the whole
  // list to see that it was VKInit, and only once.
  bool waitForHub() {
    return testing::runEventLoopUntil([&] { return !hubCalls().empty(); }, TickDeadline);
  }
};

TEST_F(Registration, ScanningWindowRegistersOnceAtTheTickAfterLoading) {
  window->Init(automation::True);
  window->setStrClassID(Identity);
  // Init and the class ID alone do not start the timer; the first position set does.
  EXPECT_FALSE(timer1().enabled());  // not loaded yet
  window->setTop(100);               // loads
  EXPECT_TRUE(timer1().enabled());
  window->setLeft(1000);
  window->show();
  // Checked before the test runs the event loop itself, so a call found here would have come from
  // loading or showing.
  EXPECT_TRUE(hubCalls().empty()) << "registers at the tick, not when loading";
  ASSERT_TRUE(waitForHub()) << "no VKInit within " << TickDeadline.count() << " ms of loading";
  EXPECT_EQ(hubCalls(), std::vector<std::string>{kVKInit});
  // The tick switches its own timer off, which makes the registration a single event.
  EXPECT_FALSE(timer1().enabled());
  window->setLeft(2000);  // already loaded: no second registration
  // Lets another full delay pass, since a wrong second registration would show only after its
  // tick; comparing at once would prove nothing.
  ShortRegistrationDelay::runPastTheTick();
  EXPECT_EQ(hubCalls(), std::vector<std::string>{kVKInit});
  EXPECT_TRUE(reported.entries().empty());
}

TEST_F(Registration, NonScanningWindowNeverRegisters) {
  // This argument makes the difference: the timer stays off even once the window is shown, and the
  // wait below gives a late call time to appear.
  window->Init(automation::False);
  window->setHeight(2235);
  window->setWidth(3315);
  window->show();
  EXPECT_FALSE(timer1().enabled());
  ShortRegistrationDelay::runPastTheTick();
  EXPECT_TRUE(hubCalls().empty());
}

TEST_F(Registration, SendInitFailureGoesToTheCaller) {
  window->setStrClassID(Identity);
  // Called directly, with no timer involved, so the error has a caller to reach: it is thrown, and
  // the list of reported failures stays empty.
  window->SendInit();
  EXPECT_EQ(hubCalls(), std::vector<std::string>{kVKInit});
  hosts.fail(host::progid::Hub, "VKInit");
  EXPECT_THROW(window->SendInit(), automation::Error);
  EXPECT_TRUE(reported.entries().empty());
}

struct HubFailure {
  const char* name;
  bool missing;  // else VKInit fails
  // The error number expected in the report, which differs between a hub that cannot be created
  // and one whose method fails.
  std::int32_t number;
};

class FailingHubAtTick : public Registration, public ::testing::WithParamInterface<HubFailure> {};

TEST_P(FailingHubAtTick, IsReportedNotRetriedAndTheWindowGoesOn) {
  // The fault has to be in place before open(), which loads the window and thereby starts the
  // timer.
  if (GetParam().missing)
    hosts.setMissing(host::progid::Hub);
  else
    hosts.fail(host::progid::Hub, "VKInit");
  open(automation::True, 0);
  // Fatal on purpose, like the size check below: entries()[0] may be read only when an entry
  // exists.
  ASSERT_TRUE(testing::runEventLoopUntil([&] { return !reported.entries().empty(); }, TickDeadline))
      << "the failure at the tick was not reported within " << TickDeadline.count() << " ms";
  ASSERT_EQ(reported.entries().size(), 1u);
  EXPECT_EQ(reported.entries()[0].number, GetParam().number);
  EXPECT_EQ(reported.entries()[0].where, std::string("Halmoret keyboard ") + Identity + ": VKInit at Timer1 tick");
  // The timer is off after a failed tick just as after a good one, so the wait that follows must
  // add no second entry.
  EXPECT_FALSE(timer1().enabled());
  ShortRegistrationDelay::runPastTheTick();
  EXPECT_EQ(reported.entries().size(), 1u) << "not retried";

  // A click still reaches the owner after the failure, and the exact list also shows that the
  // failed registration raised no event of its own.
  forms::click(window->form(), "cmdAction2");
  EXPECT_EQ(owner.events, std::vector<std::string>{"Pressed()"});
}

// The last argument names each case by its name field, giving test names that end in VKInitFails
// and HubMissing; GoogleTest requires such names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Window, FailingHubAtTick,
                         ::testing::Values(HubFailure{"VKInitFails", false, errc::Failed},
                                           HubFailure{"HubMissing", true, errc::CannotCreate}),
                         [](const auto& info) { return info.param.name; });

TEST_F(WindowTest, FailingHandlerIsReportedAndEndsTheInput) {
  owner.failing = "Pressed";
  open(automation::True, 0);
  forms::click(window->form(), "cmdAction1");
  // The owner records an event before failing it, so Pressed() is listed although its handler
  // failed.
  EXPECT_EQ(owner.events, std::vector<std::string>{"Pressed()"});  // Test is not raised
  ASSERT_EQ(reported.entries().size(), 1u);
  EXPECT_EQ(reported.entries()[0].number, errc::Failed);
  EXPECT_EQ(reported.entries()[0].description, "the owner failed");
  EXPECT_EQ(reported.entries()[0].where,
            std::string("Halmoret keyboard ") + Identity + ": Pressed handler at cmdAction1 click");

  // A second click fails afresh: one more event and one more report, so an earlier failure neither
  // blocks later input nor silences later reports.
  forms::click(window->form(), "cmdAction3");
  EXPECT_EQ(owner.events.size(), 2u);
  EXPECT_EQ(reported.entries().size(), 2u);
}

TEST_F(WindowTest, FailingHandlerOfAWindowWithoutIdentityIsReported) {
  owner.failing = "TestActivate";
  open(automation::False, 0);
  // Comes after open(), which sets Identity itself and would overwrite a class ID given earlier.
  window->setStrClassID("");
  forms::click(window->form(), "cmdAction1");
  ASSERT_EQ(reported.entries().size(), 1u);
  EXPECT_EQ(reported.entries()[0].where, "Halmoret keyboard (no class ID): TestActivate handler at cmdAction1 click");
}

}  // namespace
}  // namespace halmoret::window
