// The scanner's selection delivered to a keyboard through the host kit's
// public call, in C++ and C: each key's own effect, the caption a host
// speaks, what it refuses, and a hub that releases the keyboard inside the
// press.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <halmoret/automation/class_table.h>
#include <halmoret/automation/error.h>
#include <halmoret/automation/halmoret_c.h>
#include <halmoret/core/scan_vocabulary.h>
#include <halmoret/hostkit/host_kit.h>
#include <halmoret/hostkit/selection.h>
#include <halmoret/hostkit/selection_c.h>
#include <halmoret/automation/window_owner.h>
#include <halmoret/forms/switch_input.h>
#include <QWidget>

#include "components/classes.h"
#include "forms_testing/qt_window.h"

namespace halmoret::hostkit {
namespace {

using automation::Arg;

// Compared whole with the text the Communicate callback receives, so a shortened or altered
// sentence fails the tests.
const std::string Sentence = "όλοι μόνος πάντα άγγελος";

// Each test starts with the component classes registered, a HostKit whose callbacks append to
// `heard`, and one keyboard. A test highlights a key, presses it through the kit and compares
// `heard` exactly, so an extra or misplaced event fails as surely as a lost one.
class SelectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (automation::ClassInfo& c : components::classes()) automation::ClassTable::process().add(std::move(c));
    // Two callbacks record their own name, while Communicate records the spoken text, which is why
    // rows mix "VKPressed" with a sentence. VKPressed records before it runs `onPress`, so the
    // event is kept even when the hook releases the keyboard.
    kit = std::make_unique<HostKit>(Callbacks{
        .VKPressed = [this](const std::string&) { heard.push_back("VKPressed"); if (onPress) onPress(); },
        .VKGoNext = [this](const std::string&) { heard.push_back("VKGoNext"); },
        .Communicate = [this](const std::string& text, const std::string&) { heard.push_back(text); }});
    keyboard = automation::CreateObject("Halmoret.Scannable").value();
    identity = automation::ClsidFromProgId("Halmoret.Publisher").value();
    keyboard->invoke("clsLindquay", "SetColor", {Arg::byValue(0xF0F0F0), Arg::byValue(0xC0), Arg::byValue(std::int16_t{0})})
        .value();
  }
  // Undone in the reverse order of SetUp: the keyboard goes while the kit and its class
  // registration still exist, and the classes leave the table last.
  void TearDown() override {
    keyboard.reset();
    kit.reset();
    for (const automation::ClassInfo& c : components::classes()) automation::ClassTable::process().remove(c.progId);
  }
  // The caption through C++, of a keyboard made through C: its window's.
  static std::string highlightedKeyCaptionOf(halmoret_object* object) {
    // Despite its name, `title` receives the window handle, read as `i4`. Going through the window
    // gives the C test an expected caption that does not come from the call under test.
    halmoret_variant title{};
    halmoret_invoke(object, automation::windowOwnerInterface().name.c_str(), "hWnd", nullptr, 0, &title);
    return halmoret::forms::focusedKeyCaption(title.value.i4);
  }
  // The key number goes as a 16-bit integer, followed by the identity and the Item step. The C
  // test builds the same three arguments by hand.
  void highlight(std::int16_t key) {
    keyboard->invoke("clsLindquay", "Timer", {Arg::byValue(key), Arg::byValue(identity), Arg::byValue(core::scan::Item)})
        .value();
  }

  std::unique_ptr<HostKit> kit;
  automation::ObjectPtr keyboard;
  std::string identity;
  std::vector<std::string> heard;
  // Empty unless a test sets it; runs inside the VKPressed callback, while the press is still
  // under way.
  std::function<void()> onPress;
};

TEST_F(SelectionTest, ThePressOfTheHighlightedKeyHasThatKeysOwnEffect) {
  // (key highlighted, what the host hears)
  const std::vector<std::pair<std::int16_t, std::vector<std::string>>> rows = {
      {2, {"VKPressed"}}, {1, {"VKPressed", Sentence}}, {4, {"VKPressed"}}};
  for (const auto& [key, effect] : rows) {
    SCOPED_TRACE(key);
    // Drops the previous row's events, so each key is judged by its own press alone.
    heard.clear();
    highlight(key);
    pressHighlightedKey(*keyboard);
    EXPECT_EQ(heard, effect);
  }
}

// The press is painted once, after it, not down and up again inside it: the
// key is left painting as before, and one that was not painting stays so.
TEST_F(SelectionTest, ThePressedKeyPaintsAfterThePressAsBefore) {
  const std::int32_t handle = keyboard->invoke(automation::windowOwnerInterface().name, "hWnd", {}).value().toI4();
  QWidget* window = forms::qtWindowOf(*forms::formFromHandle(handle));
  highlight(2);
  // The highlighted key is the window's focus widget, so this is the widget of key 2.
  QWidget* key = window->focusWidget();
  ASSERT_NE(key, nullptr);
  pressHighlightedKey(*keyboard);
  EXPECT_TRUE(key->updatesEnabled()) << "the key no longer paints";
  // The second press begins with painting off. Code that simply turned updates on after a press
  // would pass the first check and fail this one.
  key->setUpdatesEnabled(false);
  pressHighlightedKey(*keyboard);
  EXPECT_FALSE(key->updatesEnabled()) << "painting turned on behind its owner's back";
  key->setUpdatesEnabled(true);
}

TEST_F(SelectionTest, TheCaptionIsThatOfTheHighlightedKey) {
  highlight(2);
  const std::string caption = highlightedKeyCaption(*keyboard);
  // An empty caption here would let the comparison below pass without showing that the caption
  // follows the highlight.
  ASSERT_FALSE(caption.empty());
  highlight(1);
  EXPECT_NE(highlightedKeyCaption(*keyboard), caption) << "the caption of the key highlighted now";
}

// A C host: its own keyboard, the press, the caption into a buffer that the
// size really limits, and NULLs refused.
TEST_F(SelectionTest, TheCFacePressesAndCopiesTheCaptionWithinTheBuffer) {
  // This keyboard belongs to the test and is released at the end. The fixture's kit hears its
  // events too, so `heard` serves for it as well.
  halmoret_object* object = nullptr;
  ASSERT_EQ(halmoret_create_object("Halmoret.Scannable", &object), 0) << halmoret_error_text();
  halmoret_arg step[3] = {{halmoret_variant_i2(1), 0}, {halmoret_variant_string(identity.c_str()), 0},
                          {halmoret_variant_i2(core::scan::Item), 0}};
  ASSERT_EQ(halmoret_invoke(object, "clsLindquay", "Timer", step, 3, nullptr), 0) << halmoret_error_text();
  // The string argument is the one cleared after the call; the two integers hold nothing to free.
  halmoret_variant_clear(&step[1].value);
  heard.clear();
  EXPECT_EQ(halmoret_press_highlighted_key(object), 0) << halmoret_error_text();
  EXPECT_EQ(heard, (std::vector<std::string>{"VKPressed", Sentence}));

  size_t length = 0;
  // The status is 5 even for this size query, yet the length is filled in, without the NUL.
  EXPECT_EQ(halmoret_highlighted_key_caption(object, nullptr, 0, &length), 5) << "size 0 asks for the length";
  ASSERT_GT(length, 0u);
  // The '#' filling shows any stray write. For a caption of 6 bytes the buffer has 14: size 6 is
  // refused with index 0 untouched, size 7 is accepted, and index 7 must still be '#'.
  std::vector<char> buffer(length + 8, '#');
  EXPECT_EQ(halmoret_highlighted_key_caption(object, buffer.data(), length, nullptr), 5) << "no room for the NUL";
  EXPECT_EQ(buffer[0], '#') << "a buffer too small was written to";
  ASSERT_EQ(halmoret_highlighted_key_caption(object, buffer.data(), length + 1, &length), 0) << halmoret_error_text();
  EXPECT_EQ(std::string(buffer.data()), highlightedKeyCaptionOf(object));
  EXPECT_EQ(buffer[length + 1], '#') << "written past the caption's NUL";

  EXPECT_EQ(halmoret_press_highlighted_key(nullptr), 5);
  EXPECT_STREQ(halmoret_error_text(), "halmoret_press_highlighted_key: keyboard is NULL");
  // A NULL buffer with a size other than 0 is refused too.
  EXPECT_EQ(halmoret_highlighted_key_caption(object, nullptr, 4, &length), 5);
  halmoret_release(object);
}

TEST_F(SelectionTest, ItRefusesAKeyboardItCannotPress) {
  highlight(2);
  keyboard->invoke("Configuration", "Configure", {Arg::byValue(std::string("Invisible")), Arg::byValue(identity)})
      .value();
  // Whatever the highlight and the Configure call caused is dropped, so the final check sees the
  // press alone.
  heard.clear();
  try {
    pressHighlightedKey(*keyboard);
    FAIL() << "a keyboard without its window was pressed";
  } catch (const automation::Error& e) {
    EXPECT_TRUE(e.number() == 5 || e.number() == 91) << e.number();
  }
  EXPECT_EQ(heard, std::vector<std::string>{}) << "a press reached the hub";
}

TEST_F(SelectionTest, AHubMayReleaseTheKeyboardInsideThePress) {
  highlight(2);
  // Resets the fixture's pointer from within the press. `raw` holds no reference, so the press
  // itself must keep the object alive until it has finished.
  onPress = [this] { keyboard.reset(); };
  automation::Object* raw = keyboard.get();
  pressHighlightedKey(*raw);
  EXPECT_EQ(heard, std::vector<std::string>{"VKPressed"});
  EXPECT_EQ(keyboard, nullptr);
}

}  // namespace
}  // namespace halmoret::hostkit
