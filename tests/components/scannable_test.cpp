/*
 * Creates keyboards through their program name, drives them with the calls a host makes (scan
 * steps, mode, command words, key presses) and checks two results: the state of the window and the
 * exact list of calls the host heard. Keyboards alive at the same time share one window, so the
 * fixture's own keyboard counts as a holder in every test that creates more, and tests that need a
 * new window release it first. Focus and activation settle in the event loop, so tests that move
 * them between windows run a pass before they look. The last tests go below the keyboard and hold
 * the shared window directly, to see which holder receives its events and when it closes.
 */
#include <gtest/gtest.h>

#include <halmoret/forms/application.h>
#include "forms_testing/scripted_input.h"
#include "forms/virtual_keys.h"
#include "components/shared_window.h"
#include "keyboard_fixture.h"
#include "support/registration_delay.h"
#include "window/frm_halmoret.h"

namespace halmoret::components::testing {
namespace {

using automation::Error;
namespace errc = automation::errc;

// Order counts in these lists, since whole vectors are compared with what highlighted() returns.
const std::vector<std::string> NoFrames;
const std::vector<std::string> AllFrames = {"frmAction1", "frmAction2", "frmAction3", "frmAction4", "frmNext"};

class ScannableTest : public KeyboardTest {
 protected:
  void SetUp() override {
    kb = create("Halmoret.Scannable");
    ASSERT_TRUE(kb);
    // Creating a Scannable already makes the host hear a GetClassID call, so the record is emptied
    // and tests list only what comes later.
    host.clearCalls();
  }
  void TearDown() override {
    kb.reset();
    // Runs what the release left queued here, so that it does not spill into the next test.
    forms::runEventLoop(0);
  }
  // The text of a registration call as the host records it. It is compared whole, so the space
  // after "1.2.3.4." counts too.
  std::string vkInit() const {
    return "host Wexmoor.clsWexmoor.VKInit(i2 1, s \"1.2.3.4. \", &s \"" + identity + "\")";
  }
  // While this is set the shared window stays open, unless CloseVK was called on it; other
  // keyboards created meanwhile get the same window.
  ObjectPtr kb;
};

// The registration's tick comes a few milliseconds after loading rather than a
// second (the window's tests check the second). The base comes first, so
// the keyboard of SetUp is made with the short delay.
class ShortDelayScannableTest : protected halmoret::testing::ShortRegistrationDelay, public ScannableTest {};

TEST_F(ShortDelayScannableTest, OpensAtItsPlaceAndRegistersOnceAtTheTick) {
  forms::Form& form = formOf(kb);
  EXPECT_TRUE(form.visible());
  EXPECT_EQ(form.left(), 1000);
  EXPECT_EQ(form.top(), 100);
  EXPECT_EQ(back(form, "frmAction1"), 0x00C0C0FFu);
  // No event loop has run since SetUp, so the tick cannot have come yet, however short the delay.
  EXPECT_TRUE(heard().empty()) << "registers at the tick, not on creation";
  ASSERT_TRUE(waitToHear(vkInit()));
  // The first registration has been heard by now; running on gives a repeating tick the chance to
  // show up as a second entry.
  runPastTheTick();
  EXPECT_EQ(heard(), std::vector<std::string>{vkInit()}) << "registers once";
}

// The host's scanner stepping over this keyboard: ID × nType × CLSID.
TEST_F(ScannableTest, ScanStepsHighlightAndFocusTheKeys) {
  struct Case {
    const char* name;
    std::int16_t id;
    std::int16_t nType;
    bool ours;
    std::vector<std::string> frames;
    const char* focus;
  };
  // Every case starts from item 4, so cmdAction4 in the focus column means that the step left the
  // focus alone. For example, {3, 0} moves both highlight and focus to key Three, while {1, 1}
  // lights all five frames and keeps the focus on Four. With nType 2 even ID 9, beyond the five
  // keys, lights everything.
  const Case cases[] = {
      {"item 3", 3, 0, true, {"frmAction3"}, "cmdAction3"},
      {"item 1", 1, 0, true, {"frmAction1"}, "cmdAction1"},
      // Steps that move no focus leave it where the last item step put it.
      {"item 0", 0, 0, true, NoFrames, "cmdAction4"},
      {"item 7", 7, 0, true, NoFrames, "cmdAction4"},
      {"group 1", 1, 1, true, AllFrames, "cmdAction4"},
      {"group 2", 2, 1, true, NoFrames, "cmdAction4"},
      {"all keys", 9, 2, true, AllFrames, "cmdAction4"},
      {"other nType", 3, 5, true, NoFrames, "cmdAction4"},
      // Inside the keyboard's window the focus stays where it was.
      {"another keyboard", 3, 0, false, NoFrames, "cmdAction4"},
  };
  ASSERT_TRUE(setColor(kb, 1).ok());
  forms::Form& form = formOf(kb);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(timer(kb, 4, 0).ok());  // something highlighted and focused to start from
    if (!c.ours) {
      // Another window takes the focus while the host scans another keyboard.
      forms::Form other("other", "other", 3, 600, 600);
      other.show();
      other.setFocus();
      forms::runEventLoop(0);
      // A step meant for another CLSID still has an effect here: the frame lit by item 4 goes
      // dark, and item 3 is not lit in its place.
      ASSERT_TRUE(timer(kb, c.id, c.nType, "{SOMEONE-ELSE}").ok());
      forms::runEventLoop(0);
      EXPECT_EQ(highlighted(form), c.frames);
      EXPECT_EQ(focus(form), c.focus);
      continue;
    }
    Result<Variant> r = timer(kb, c.id, c.nType);
    ASSERT_TRUE(r.ok()) << automation::toString(r.error());
    forms::runEventLoop(0);
    EXPECT_EQ(highlighted(form), c.frames);
    EXPECT_EQ(focus(form), c.focus);
  }
}

// In the undirected mode the focused key answers both to Space and to a click, each with one
// VKPressed. Key Three sends no sentence, unlike key One in the table of clicks further down.
TEST_F(ScannableTest, TheRoadOfAScanStep) {
  ASSERT_TRUE(setColor(kb, 0).ok());
  ASSERT_TRUE(timer(kb, 3, 0).ok());
  forms::Form& form = formOf(kb);
  EXPECT_EQ(highlighted(form), std::vector<std::string>{"frmAction3"});
  EXPECT_EQ(focus(form), "cmdAction3");
  forms::pressKey(form, "cmdAction3", forms::vk::Space);
  forms::click(form, "cmdAction3");
  EXPECT_EQ(heard(), (std::vector<std::string>{hub("VKPressed"), hub("VKPressed")}));
}

// 'K' is 75 and 'M' is 77, the codes the Navigate test passes as numbers. From One, 'K' leads to
// Two; the first 'M' is sent to Two and the second to Four, and the cursor ends on Next. Moving
// about in directed mode tells the host nothing.
TEST_F(ScannableTest, TheRoadOfADirectedKeyPress) {
  ASSERT_TRUE(setColor(kb, 1).ok());
  forms::Form& form = formOf(kb);
  ASSERT_TRUE(timer(kb, 1, 0).ok());
  forms::pressKey(form, "cmdAction1", 'K');
  EXPECT_EQ(highlighted(form), std::vector<std::string>{"frmAction2"});
  EXPECT_EQ(focus(form), "cmdAction2");
  forms::pressKey(form, "cmdAction2", 'M');
  forms::pressKey(form, "cmdAction4", 'M');
  EXPECT_EQ(highlighted(form), std::vector<std::string>{"frmNext"});
  EXPECT_EQ(focus(form), "cmdNext");
  EXPECT_TRUE(heard().empty());
}

TEST_F(ScannableTest, NavigateMovesTheCursorInBothModes) {
  // Passed by reference, so it has to be a variable that outlives each call; the same one serves
  // all three.
  Variant key = std::int16_t{75};
  ASSERT_TRUE(setColor(kb, 1).ok());
  ASSERT_TRUE(kb->invoke("frmObj_Navigate", {Arg::byRef(key)}).ok());
  EXPECT_EQ(highlighted(formOf(kb)), std::vector<std::string>{"frmAction2"});
  EXPECT_TRUE(heard().empty());

  ASSERT_TRUE(setColor(kb, 0).ok());
  // The same key in the undirected mode counts as a press: the hub hears VKPressed and no frame is
  // lit, though the cursor still moves.
  ASSERT_TRUE(kb->invoke("frmObj_Navigate", {Arg::byRef(key)}).ok());
  EXPECT_EQ(highlighted(formOf(kb)), NoFrames);
  EXPECT_EQ(heard(), std::vector<std::string>{hub("VKPressed")});
  // The cursor moved back to column 1 without showing it.
  ASSERT_TRUE(setColor(kb, 1).ok());
  // The cursor went from One to Two with the first 75 and back to One with the second, unseen.
  // That 77 now lights Three shows that the hidden move was kept.
  key = std::int16_t{77};
  ASSERT_TRUE(kb->invoke("frmObj_Navigate", {Arg::byRef(key)}).ok());
  EXPECT_EQ(highlighted(formOf(kb)), std::vector<std::string>{"frmAction3"});
}

TEST_F(ScannableTest, SetColorFitsTheWindowToTheMode) {
  forms::Form& form = formOf(kb);
  // Any nonzero value tried, -1 as well as 1, means directed. The rows alternate so that each mode
  // is entered from the other: the height goes 3195, 2235, 3195, 2235, and a resize that added up
  // instead of setting the size would drift.
  const struct {
    std::int16_t directed;
    forms::Twips width, height;
    bool nextVisible;
  } rows[] = {{1, 3335, 3195, true}, {0, 3335, 2235, false}, {-1, 3335, 3195, true}, {0, 3335, 2235, false}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.directed);
    ASSERT_TRUE(setColor(kb, row.directed).ok());
    EXPECT_EQ(form.width(), row.width);
    EXPECT_EQ(form.height(), row.height);
    // The cast is to a reference, so a control of another kind throws instead of giving a null
    // pointer.
    EXPECT_EQ(dynamic_cast<forms::VisibleControl&>(*form.find("cmdNext")).visible(), row.nextVisible);
    EXPECT_EQ(back(form, "frmNext"), static_cast<forms::Colour>(Pale));
    EXPECT_EQ(form.borderStyle(), 3);
  }
}

TEST_F(ScannableTest, ClicksAndKeysReachTheHubAndTheSentenceComponent) {
  struct Case {
    const char* name;
    std::int16_t directed;
    const char* control;
    std::int16_t key;  // 0 for a click
    // A function rather than a list, because the expected texts come from the fixture's members.
    // The lambdas capture nothing, which lets them convert to this pointer, and receive the
    // fixture as an argument.
    std::vector<std::string> (*expected)(const ScannableTest&);
  };
  // The mode decides whether the hub hears of a press: key One sends VKPressed and then its
  // sentence when undirected, but the sentence alone when directed. Next answers to Space and not
  // to Enter.
  const Case cases[] = {
      {"key One, not directed", 0, "cmdAction1", 0,
       [](const ScannableTest& t) { return std::vector<std::string>{t.hub("VKPressed"), t.sentence()}; }},
      {"key One, directed", 1, "cmdAction1", 0,
       [](const ScannableTest& t) { return std::vector<std::string>{t.sentence()}; }},
      {"key Four, directed", 1, "cmdAction4", 0, [](const ScannableTest&) { return std::vector<std::string>{}; }},
      {"Space up on Next", 1, "cmdNext", forms::vk::Space,
       [](const ScannableTest& t) { return std::vector<std::string>{t.hub("VKGoNext")}; }},
      {"Enter on Next", 1, "cmdNext", forms::vk::Enter, [](const ScannableTest&) { return std::vector<std::string>{}; }},
  };
  forms::Form& form = formOf(kb);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(setColor(kb, c.directed).ok());
    // Cleared after the mode change, so that only the click or key below can fill the record.
    host.clearCalls();
    if (c.key)
      forms::pressKey(form, c.control, c.key);
    else
      forms::click(form, c.control);
    EXPECT_EQ(heard(), c.expected(*this));
  }
  EXPECT_TRUE(unhandled.empty());
}

// Key Two is lit first, so the empty highlight at the end is a change made by the call and not the
// starting state.
TEST_F(ScannableTest, GoNextClearsTheHighlightBeforeTellingTheHub) {
  ASSERT_TRUE(setColor(kb, 1).ok());
  ASSERT_TRUE(timer(kb, 2, 0).ok());
  ASSERT_TRUE(kb->invoke("frmObj_GoNextVK", {}).ok());
  EXPECT_EQ(highlighted(formOf(kb)), NoFrames);
  EXPECT_EQ(heard(), std::vector<std::string>{hub("VKGoNext")});
}

// Unlike an item step, which replaces the highlight, NextVK leaves key One lit and adds Next to
// it. Only the focus moves over.
TEST_F(ScannableTest, NextVkAddsTheNextKeyToTheHighlight) {
  ASSERT_TRUE(setColor(kb, 1).ok());
  ASSERT_TRUE(timer(kb, 1, 0).ok());
  ASSERT_TRUE(call(kb, "clsLindquay", "NextVK", {Arg::byValue(identity)}).ok());
  forms::Form& form = formOf(kb);
  EXPECT_EQ(highlighted(form), (std::vector<std::string>{"frmAction1", "frmNext"}));
  EXPECT_EQ(focus(form), "cmdNext");
}

TEST_F(ScannableTest, FocusThatCannotBeGivenFailsTheCallAfterItsPainting) {
  ASSERT_TRUE(setColor(kb, 0).ok());  // the Next key is hidden
  // Item 5 is the Next key, which undirected mode hides. Its frame is coloured before the focus is
  // tried, so the call fails with InvalidCall and the highlight stays on Next.
  Result<Variant> item = timer(kb, 5, 0);
  ASSERT_FALSE(item.ok());
  EXPECT_EQ(item.error().number(), errc::InvalidCall);
  EXPECT_EQ(highlighted(formOf(kb)), std::vector<std::string>{"frmNext"});

  ASSERT_TRUE(call(kb, "clsLindquay", "HideVK").ok());
  // Here the failure comes before any painting: had the step got as far as item 5 did above,
  // frmAction1 would be lit now.
  Result<Variant> hiddenStep = timer(kb, 1, 0);
  ASSERT_FALSE(hiddenStep.ok());
  EXPECT_EQ(highlighted(formOf(kb)), std::vector<std::string>{"frmNext"}) << "a step on a hidden window changes nothing";
}

TEST_F(ScannableTest, ConfigureObeysTheExactCommandWords) {
  forms::Form& form = formOf(kb);
  // A word that differs in case or by one letter is no error: the call succeeds and does nothing.
  ASSERT_TRUE(configure(kb, "visible").ok());
  ASSERT_TRUE(configure(kb, "Invisibl").ok());
  EXPECT_TRUE(form.visible());
  EXPECT_TRUE(heard().empty());

  ASSERT_TRUE(configure(kb, "Invisible").ok());
  EXPECT_FALSE(form.visible());
  EXPECT_EQ(heard(), std::vector<std::string>{hub("VKRemoveMe")});

  host.clearCalls();
  ASSERT_TRUE(configure(kb, "Visible").ok());
  // A repeated "Visible" registers again although the window is already shown, hence two VKInit
  // calls in the record.
  ASSERT_TRUE(configure(kb, "Visible").ok());
  EXPECT_TRUE(form.visible());
  EXPECT_EQ(heard(), (std::vector<std::string>{vkInit(), vkInit()}));
  forms::runEventLoop(0);
  EXPECT_EQ(focus(form), "cmdAction1") << "the window's focus starts on key One";

  host.clearCalls();
  // HideVK hides the window as "Invisible" does, but without sending VKRemoveMe to the hub.
  ASSERT_TRUE(call(kb, "clsLindquay", "HideVK").ok());
  EXPECT_FALSE(form.visible());
  EXPECT_TRUE(heard().empty());
}

TEST_F(ScannableTest, ResizeTogglesTheToolWindowStyle) {
  forms::Form& form = formOf(kb);
  // The style is compared with its starting value, so the test holds whichever style the window
  // opens with.
  const bool before = forms::isToolWindow(form);
  ASSERT_TRUE(configure(kb, "Resize").ok());
  EXPECT_NE(forms::isToolWindow(form), before);
  EXPECT_TRUE(form.visible());
  ASSERT_TRUE(configure(kb, "Resize").ok());
  EXPECT_EQ(forms::isToolWindow(form), before);
}

TEST_F(ScannableTest, TestWithAnyOtherValueSendsNothing) {
  Variant val = std::int16_t{2};
  Variant text = "anything";
  ASSERT_TRUE(kb->invoke("frmObj_Test", {Arg::byRef(val), Arg::byRef(text)}).ok());
  EXPECT_TRUE(heard().empty());
  // The same call with 1 sends exactly one message, which shows that it was the value 2, and not
  // the way of calling, that kept the host silent.
  val = std::int16_t{1};
  ASSERT_TRUE(kb->invoke("frmObj_Test", {Arg::byRef(val), Arg::byRef(text)}).ok());
  EXPECT_EQ(heard().size(), 1u);
}

TEST_F(ScannableTest, AfterCloseVkOnlyTheCallsWithoutTheWindowWork) {
  ASSERT_TRUE(call(kb, "clsLindquay", "CloseVK").ok());
  // The calls run while this table is being built, top to bottom, so all of them have been made on
  // the closed window before the first result is checked.
  const struct {
    const char* name;
    Result<Variant> result;
  } needWindow[] = {
      {"Timer", timer(kb, 1, 0)},
      {"SetColor", setColor(kb, 1)},
      {"HideVK", call(kb, "clsLindquay", "HideVK")},
      {"CloseVK again", call(kb, "clsLindquay", "CloseVK")},
      {"Visible", configure(kb, "Visible")},
      {"Reset", kb->invoke("frmObj_Reset", {})},
  };
  for (const auto& c : needWindow) {
    SCOPED_TRACE(c.name);
    ASSERT_FALSE(c.result.ok());
    EXPECT_EQ(c.result.error().number(), errc::ObjectNotSet);
    EXPECT_EQ(c.result.error().description(), "the keyboard window is closed");
  }
  host.clearCalls();
  // A press needs only the hub and an unknown command word needs nothing, so both succeed without
  // a window; the press alone is heard.
  EXPECT_TRUE(kb->invoke("frmObj_Pressed", {}).ok());
  EXPECT_TRUE(configure(kb, "Other").ok());
  EXPECT_EQ(heard(), std::vector<std::string>{hub("VKPressed")});
}

TEST_F(ShortDelayScannableTest, TwoScannablesShareOneWindowAndOneRegistration) {
  ObjectPtr second = create("Halmoret.Scannable");
  ASSERT_TRUE(second);
  EXPECT_EQ(&formOf(kb), &formOf(second));
  ASSERT_TRUE(waitToHear(vkInit()));
  runPastTheTick();
  // The GetClassID call belongs to the second keyboard, as SetUp cleared the one made by the
  // first. Two creations but a single VKInit show that the registration goes with the window.
  EXPECT_EQ(heard(), (std::vector<std::string>{"host Pindrel.clsClassID.GetClassID(s \"Halmoret.Publisher\")", vkInit()}));
  host.clearCalls();
  forms::click(formOf(kb), "cmdAction2");
  EXPECT_EQ(heard(), std::vector<std::string>{hub("VKPressed")}) << "one click, one press, whoever holds the window";
}

// A host replacing its keyboard: the one that ends, first or second, leaves
// the other a working keyboard; the last one to end takes the window away.
TEST_F(ScannableTest, AScannableThatEndsLeavesTheOthersTheirKeyboard) {
  struct Case {
    const char* name;
    bool endTheNewer;
    bool byCloseVk;
  };
  const Case cases[] = {
      {"older released", false, false},
      {"older closed with CloseVK", false, true},
      {"newer released", true, false},
      {"newer closed with CloseVK", true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ObjectPtr older = create("Halmoret.Scannable");
    ObjectPtr newer = create("Halmoret.Scannable");
    ASSERT_TRUE(older && newer);
    // A reference, so that reset() below empties older or newer itself and no other pointer keeps
    // the object alive.
    ObjectPtr& ending = c.endTheNewer ? newer : older;
    // A copy, and so a second reference to the same object: both this and the original variable
    // must be reset before the survivor is really gone.
    ObjectPtr survivor = c.endTheNewer ? older : newer;
    // Taken while the window is open; later the number alone is enough to ask whether the window
    // still exists.
    const auto handle = survivor->invoke("WindowOwner", "hWnd", {}).value().toI4();
    if (c.byCloseVk)
      ASSERT_TRUE(call(ending, "clsLindquay", "CloseVK").ok());
    else
      ending.reset();
    // Drops the GetClassID calls of the two creations and whatever the ending keyboard caused.
    host.clearCalls();

    ASSERT_TRUE(setColor(survivor, 0).ok());
    ASSERT_TRUE(timer(survivor, 1, 0).ok());
    forms::Form& form = formOf(survivor);
    EXPECT_EQ(highlighted(form), std::vector<std::string>{"frmAction1"});
    forms::click(form, "cmdAction1");
    EXPECT_EQ(heard(), (std::vector<std::string>{hub("VKPressed"), sentence()}));
    ASSERT_TRUE(configure(survivor, "Invisible").ok());
    ASSERT_TRUE(configure(survivor, "Visible").ok());
    EXPECT_TRUE(form.visible());
    EXPECT_TRUE(unhandled.empty());

    // The fixture's keyboard still holds the window too: with it and the
    // survivor gone, the window goes.
    survivor.reset();
    older.reset();
    newer.reset();
    // Of the three holders only the fixture's keyboard is left, and that is enough to keep the
    // window open until the CloseVK below.
    EXPECT_NE(forms::formFromHandle(handle), nullptr);
    ASSERT_TRUE(call(kb, "clsLindquay", "CloseVK").ok());
    EXPECT_EQ(forms::formFromHandle(handle), nullptr);
    kb = create("Halmoret.Scannable");  // a fresh window for the next case
    ASSERT_TRUE(kb);
    EXPECT_TRUE(formOf(kb).visible());
    EXPECT_TRUE(timer(kb, 1, 0).ok());
  }
}

TEST_F(ScannableTest, ReleasingTheLastReferenceUnloadsTheWindow) {
  const auto handle = kb->invoke("WindowOwner", "hWnd", {}).value().toI4();
  kb.reset();
  // No event loop runs between the release and this check, so the window must be unloaded within
  // reset() itself.
  EXPECT_EQ(forms::formFromHandle(handle), nullptr);
}

// CloseVK closes the window at once, even while the keyboard is inside a call
// that is still using it: here the hub's VKInit of the "Visible" command.
TEST_F(ScannableTest, CloseVkFromInsideACallClosesTheWindowAtOnce) {
  const auto handle = kb->invoke("WindowOwner", "hWnd", {}).value().toI4();
  bool fired = false;
  bool closedAtOnce = false;
  // Runs inside the host's VKInit, with "Visible" not yet returned. The fired flag is set before
  // acting, so a further VKInit would not close the keyboard twice.
  host.setListener([&](const refhost::HostCall& c) {
    if (fired || c.method != "VKInit") return;
    fired = true;
    EXPECT_TRUE(call(kb, "clsLindquay", "CloseVK").ok());
    // Looked up inside the listener, since after the outer call has ended an immediate close and a
    // delayed one would look the same.
    closedAtOnce = forms::formFromHandle(handle) == nullptr;
  });
  const Result<Variant> visible = configure(kb, "Visible");
  // The listener refers to local variables of this test and must be gone before they are.
  host.setListener({});
  ASSERT_TRUE(fired);
  ASSERT_FALSE(visible);
  // Once the hub's call returns, "Visible" finds its window closed and reports that as an error of
  // its own, though the nested CloseVK succeeded.
  EXPECT_EQ(visible.error().number(), errc::ObjectNotSet);
  EXPECT_TRUE(closedAtOnce) << "the window stayed open until the call was over";
}

// A holder of the shared window that records the events it is sent.
struct Holder final : automation::EventSink {
  automation::Status handleEvent(std::string_view event, Args&) override {
    // Stores a string of its own, because a string_view is only good while the text it points to
    // lives.
    events.emplace_back(event);
    return automation::Done{};
  }
  std::vector<std::string> events;
};

// With three holders the oldest and the newest left are different ones: the
// window's events go to the newest holder still holding it, whichever lets go.
TEST_F(ScannableTest, EventsGoToTheNewestHolderLeft) {
  // The indexes follow the order of holding. Releasing 1 leaves 0 and 2, and the event goes to 2;
  // releasing 2 leaves 0 and 1, and it goes to 1.
  const struct {
    const char* name;
    std::size_t released;  // oldest first
    std::size_t receiver;
  } cases[] = {
      {"newest released", 2, 1},
      {"middle released", 1, 2},
      {"oldest released", 0, 2},
  };
  kb.reset();  // a fresh shared window, held only by the holders below
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Holder holders[3];
    std::shared_ptr<window::FrmHalmoret> shared;
    // Every turn yields the same window and adds one holder, which makes holders[2] the newest.
    for (Holder& h : holders) shared = holdSharedWindow(h);
    releaseSharedWindow(shared, holders[c.released]);
    EXPECT_TRUE(shared->events().raise("Pressed", {}).ok());
    for (std::size_t i = 0; i < std::size(holders); ++i) {
      EXPECT_EQ(holders[i].events.size(), i == c.receiver ? 1u : 0u) << "holder " << i << " (oldest is 0)";
    }
    for (std::size_t i = 0; i < std::size(holders); ++i)
      if (i != c.released) releaseSharedWindow(shared, holders[i]);
    // The window is closed only when its third holder has let go. The shared pointer keeps the
    // object alive, so it can still be asked.
    EXPECT_TRUE(shared->closed());
  }
}

// The events of the window a failed creation was to share go back to the
// keyboard that held it before, not to the object that never came to be.
TEST_F(ScannableTest, AFailedCreationLeavesTheSharedWindowToItsHolder) {
  Holder holder;
  kb.reset();  // a fresh shared window, held by `holder` and not yet loaded
  const std::shared_ptr<window::FrmHalmoret> shared = holdSharedWindow(holder);
  // The window is not loaded yet, so it is the creation below that runs this handler, after the
  // window already has a holder.
  shared->form().onLoad([] { throw Error(errc::Failed, "the window cannot load"); });

  Result<ObjectPtr> made = automation::CreateObject("Halmoret.Scannable");
  ASSERT_FALSE(made);
  EXPECT_EQ(made.error().description(), "the window cannot load");
  EXPECT_TRUE(shared->events().raise("Pressed", {}).ok());
  EXPECT_EQ(holder.events, std::vector<std::string>{"Pressed"});
  releaseSharedWindow(shared, holder);
  // One release is enough to close it, so the failed creation left no hold of its own behind.
  EXPECT_TRUE(shared->closed());
}

}  // namespace
}  // namespace halmoret::components::testing
