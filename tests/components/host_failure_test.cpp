/*
 * Makes host components missing or failing and follows where the error ends up. A failure during
 * creation is the result of CreateObject, and one during a call is the result of that call. One in
 * the registration tick or a click handler has no caller to return to and lands in the fixture's
 * list of unhandled errors. Creation needs the host's identity utility but not the hub, so the hub
 * can be taken away before or after a keyboard is made.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>

#include <halmoret/forms/application.h>
#include "forms_testing/scripted_input.h"
#include "keyboard_fixture.h"
#include "support/registration_delay.h"
#include "widget_testing.h"

namespace halmoret::components::testing {
namespace {

namespace errc = automation::errc;

class HostFailureTest : public KeyboardTest {
 protected:
  void TearDown() override { forms::runEventLoop(0); }
};

TEST_F(HostFailureTest, NoKeyboardIsMadeWithoutItsIdentity) {
  struct Case {
    const char* name;
    std::function<void()> stage;
    std::int32_t number;
    const char* text;
  };
  const Case cases[] = {
      {"utility missing", [&] { host.setMissing("Pindrel.clsClassID"); }, errc::CannotCreate,
       "Can't create object: no class is registered as \"Pindrel.clsClassID\""},
      {"GetClassID failing", [&] { host.fail("Pindrel.clsClassID", "GetClassID"); }, errc::Failed,
       "Pindrel.clsClassID.GetClassID failed (told to fail)"},
  };
  for (const Case& c : cases) {
    for (const char* progId : {"Halmoret.Scannable", "Halmoret.Activate"}) {
      SCOPED_TRACE(std::string(c.name) + " for " + progId);
      c.stage();
      // Called directly because the fixture's create would itself record a test failure here. The
      // host failure is staged afresh for each ProgID, as restore ends it after each pass.
      Result<ObjectPtr> made = automation::CreateObject(progId);
      ASSERT_FALSE(made.ok());
      EXPECT_EQ(made.error().number(), c.number);
      EXPECT_EQ(made.error().description(), c.text);
      host.restore();
    }
  }
}

// A host call failing in an operation the host called: the steps before it
// stay done and the error is the call's result.
TEST_F(HostFailureTest, AFailingHostCallEndsTheOperationAtThatStep) {
  struct Case {
    const char* name;
    // Set for the Visible case alone: the window must begin hidden, so that finding it still
    // hidden shows the operation stopped before showing it.
    bool startHidden;
    std::function<void()> stage;
    std::function<Result<Variant>(const ObjectPtr&)> operation;
    std::int32_t number;
    std::function<void(forms::Form&)> after;
  };
  // The two GoNextVK cases start from the same state and stop at different points. When the hub
  // cannot be created, frmAction2 still shows the highlight; when the hub is there and VKGoNext
  // fails, no frame does. Moving the creation of the hub object relative to the change of
  // highlight would alter these outcomes.
  const Case cases[] = {
      {"Visible with VKInit failing", true, [&] { host.fail("Wexmoor.clsWexmoor", "VKInit"); },
       [&](const ObjectPtr& kb) { return configure(kb, "Visible"); }, errc::Failed,
       [](forms::Form& form) { EXPECT_FALSE(form.visible()) << "registration comes before showing"; }},
      {"Invisible with the hub missing", false, [&] { host.setMissing("Wexmoor.clsWexmoor"); },
       [&](const ObjectPtr& kb) { return configure(kb, "Invisible"); }, errc::CannotCreate,
       [](forms::Form& form) { EXPECT_FALSE(form.visible()) << "hiding comes before telling the hub"; }},
      {"GoNextVK with the hub missing", false, [&] { host.setMissing("Wexmoor.clsWexmoor"); },
       [](const ObjectPtr& kb) { return kb->invoke("frmObj_GoNextVK", {}); }, errc::CannotCreate,
       [&](forms::Form& form) { EXPECT_EQ(highlighted(form), std::vector<std::string>{"frmAction2"}); }},
      {"GoNextVK with VKGoNext failing", false, [&] { host.fail("Wexmoor.clsWexmoor", "VKGoNext"); },
       [](const ObjectPtr& kb) { return kb->invoke("frmObj_GoNextVK", {}); }, errc::Failed,
       [&](forms::Form& form) { EXPECT_TRUE(highlighted(form).empty()); }},
      {"Pressed with VKPressed failing", false, [&] { host.fail("Wexmoor.clsWexmoor", "VKPressed"); },
       [](const ObjectPtr& kb) { return kb->invoke("frmObj_Pressed", {}); }, errc::Failed, [](forms::Form&) {}},
      {"Test with the sentence component missing", false, [&] { host.setMissing("Interface.Sentence"); },
       [](const ObjectPtr& kb) {
         Variant val = std::int16_t{1};
         Variant text = Sentence;
         return kb->invoke("frmObj_Test", {Arg::byRef(val), Arg::byRef(text)});
       },
       errc::CannotCreate, [](forms::Form&) {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a new keyboard, prepared while the host still works; staging the failure
    // earlier could break these steps instead of the operation under test.
    ObjectPtr kb = create("Halmoret.Scannable");
    ASSERT_TRUE(kb);
    ASSERT_TRUE(setColor(kb, 1).ok());
    ASSERT_TRUE(timer(kb, 2, 0).ok());
    if (c.startHidden) {
      ASSERT_TRUE(call(kb, "clsLindquay", "HideVK").ok());
    }
    c.stage();
    Result<Variant> r = c.operation(kb);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().number(), c.number);
    c.after(formOf(kb));
    // Done while kb still exists, so both its release and the next case's creation meet a working
    // host.
    host.restore();
  }
}

// The base comes first: the keyboards made in the test register a few
// milliseconds after loading rather than a second.
class ShortDelayHostFailureTest : protected halmoret::testing::ShortRegistrationDelay, public HostFailureTest {};

// Failures with no caller: the registration tick and the handlers of clicks.
TEST_F(ShortDelayHostFailureTest, FailuresWithNoCallerAreReportedAndTheKeyboardGoesOn) {
  host.setMissing("Wexmoor.clsWexmoor");
  ObjectPtr kb = create("Halmoret.Scannable");
  ASSERT_TRUE(kb);
  ASSERT_TRUE(halmoret::testing::runEventLoopUntil([&] { return !unhandled.empty(); }, std::chrono::seconds(5)))
      << "the failed registration at the tick was not reported within 5 s";
  // Running on past the tick gives a second report the chance to appear, so the count of one shows
  // that the failed registration is not reported again.
  runPastTheTick();
  ASSERT_EQ(unhandled.size(), 1u);
  EXPECT_NE(unhandled[0].find("error 429: Can't create object: no class is registered as \"Wexmoor.clsWexmoor\""),
            std::string::npos);
  EXPECT_NE(unhandled[0].find(identity), std::string::npos) << "names the keyboard";

  forms::Form& form = formOf(kb);
  forms::click(form, "cmdAction2");
  ASSERT_EQ(unhandled.size(), 2u);
  EXPECT_NE(unhandled[1].find("429"), std::string::npos);

  // The same click now reaches the hub, and it is the only call heard: the earlier failures
  // neither block it nor cause a late registration before it.
  host.restore();
  host.clearCalls();
  forms::click(form, "cmdAction2");
  EXPECT_EQ(heard(), std::vector<std::string>{hub("VKPressed")});
}

TEST_F(HostFailureTest, ActivateReportsAFailingSentenceComponent) {
  ObjectPtr kb = create("Halmoret.Activate");
  ASSERT_TRUE(kb);
  host.fail("Interface.Sentence", "Communicate");
  forms::click(formOf(kb), "cmdAction1");
  ASSERT_EQ(unhandled.size(), 1u);
  EXPECT_NE(unhandled[0].find("Interface.Sentence.Communicate failed"), std::string::npos);
}

}  // namespace
}  // namespace halmoret::components::testing
