/*
 * Drives the Halmoret.Activate keyboard as a host would: creates it by ProgID, clicks its keys or
 * calls it by name, then compares its window and the host's transcript with what is expected. Each
 * object has its own window, and its first key sends the sentence. Creation itself asks the host
 * for an identity, so tests that care only about later calls clear the transcript first.
 */
#include <gtest/gtest.h>

#include <halmoret/forms/application.h>
#include "forms_testing/scripted_input.h"
#include "keyboard_fixture.h"
#include "support/registration_delay.h"

namespace halmoret::components::testing {
namespace {

class ActivateTest : public KeyboardTest {
 protected:
  // Runs before the fixture is destroyed, so whatever the loop still has to do finds the host and
  // the list of unhandled errors in place.
  void TearDown() override { forms::runEventLoop(0); }
};

// The base comes first: windows made in the test register (if they did)
// a few milliseconds after loading rather than a second.
class ShortDelayActivateTest : protected halmoret::testing::ShortRegistrationDelay, public ActivateTest {};

TEST_F(ShortDelayActivateTest, OpensItsOwnWindowShowingTheFourActionKeys) {
  ObjectPtr kb = create("Halmoret.Activate");
  ASSERT_TRUE(kb);
  forms::Form& form = formOf(kb);
  EXPECT_TRUE(form.visible());
  EXPECT_EQ(form.left(), 1000);
  EXPECT_EQ(form.top(), 100);
  EXPECT_EQ(form.width(), 3315);
  EXPECT_EQ(form.height(), 2235);
  // That no registration was heard proves nothing until its time has passed. The one line expected
  // below comes from creation.
  runPastTheTick();
  EXPECT_EQ(heard(), std::vector<std::string>{"host Pindrel.clsClassID.GetClassID(s \"Halmoret.Publisher\")"})
      << "never registers with the hub";
}

TEST_F(ActivateTest, KeyOneSendsTheSentenceAndTheOthersNothing) {
  ObjectPtr kb = create("Halmoret.Activate");
  ASSERT_TRUE(kb);
  forms::Form& form = formOf(kb);
  host.clearCalls();
  for (const char* key : {"cmdAction2", "cmdAction3", "cmdAction4"}) forms::click(form, key);
  EXPECT_TRUE(heard().empty());
  forms::click(form, "cmdAction1");
  EXPECT_EQ(heard(), std::vector<std::string>{sentence()});
}

TEST_F(ActivateTest, TwoObjectsHaveTwoIndependentWindows) {
  ObjectPtr first = create("Halmoret.Activate");
  ObjectPtr second = create("Halmoret.Activate");
  ASSERT_TRUE(first && second);
  forms::Form& one = formOf(first);
  forms::Form& two = formOf(second);
  EXPECT_NE(&one, &two);
  ASSERT_TRUE(configure(first, "Invisible").ok());
  EXPECT_FALSE(one.visible());
  EXPECT_TRUE(two.visible());
  second.reset();
  EXPECT_FALSE(one.unloaded());
}

TEST_F(ActivateTest, ConfigureShowsHidesAndTogglesWithoutTheHub) {
  ObjectPtr kb = create("Halmoret.Activate");
  ASSERT_TRUE(kb);
  forms::Form& form = formOf(kb);
  host.clearCalls();
  ASSERT_TRUE(configure(kb, "Invisible").ok());
  EXPECT_FALSE(form.visible());
  ASSERT_TRUE(configure(kb, "Visible").ok());
  EXPECT_TRUE(form.visible());
  // Resize toggles, so the starting state is read rather than assumed, and a second call must
  // bring it back.
  const bool tool = forms::isToolWindow(form);
  ASSERT_TRUE(configure(kb, "Resize").ok());
  EXPECT_NE(forms::isToolWindow(form), tool);
  ASSERT_TRUE(configure(kb, "Resize").ok());
  EXPECT_EQ(forms::isToolWindow(form), tool);
  // Commands are case-sensitive: this one returns success and changes nothing.
  ASSERT_TRUE(configure(kb, "INVISIBLE").ok());
  EXPECT_TRUE(form.visible());
  EXPECT_TRUE(heard().empty());
}

TEST_F(ActivateTest, ExposesOnlyItsOwnInterfaces) {
  ObjectPtr kb = create("Halmoret.Activate");
  ASSERT_TRUE(kb);
  EXPECT_FALSE(kb->supports("clsLindquay"));
  EXPECT_EQ(kb->invoke("frmObj_Pressed", {}).error().number(), automation::errc::NoMember);
  Variant val = std::int16_t{3};
  Variant text = "x";
  EXPECT_TRUE(kb->invoke("frmObj_TestActivate", {Arg::byRef(val), Arg::byRef(text)}).ok());
}

}  // namespace
}  // namespace halmoret::components::testing
