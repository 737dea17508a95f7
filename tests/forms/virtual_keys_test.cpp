/*
 * Checks the mapping between Qt keys and the 16-bit virtual key codes in both directions, and from
 * scan codes to virtual keys. A table holds expected codes for single Qt keys, and a loop then
 * takes the codes from 1 to 255 to Qt and back. In each lookup, 0 stands for no match.
 */
#include "forms/virtual_keys_p.h"

#include <gtest/gtest.h>

#include <Qt>

namespace halmoret::forms {
namespace {

struct KeyRow {
  const char* name;
  int qtKey;
  // Part of the lookup, not a detail: Qt::Key_5 with it set gives 101, while digits without it
  // give their character code, as 9 gives 57.
  bool keypad;
  std::int16_t virtualKey;
};

class FromQt : public ::testing::TestWithParam<KeyRow> {};

TEST_P(FromQt, GivesThePlatformCode) {
  EXPECT_EQ(virtualKeyFromQt(GetParam().qtKey, GetParam().keypad), GetParam().virtualKey);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, FromQt,
    ::testing::Values(KeyRow{"LetterA", Qt::Key_A, false, 65}, KeyRow{"LetterI", Qt::Key_I, false, 73},
                      KeyRow{"LetterZ", Qt::Key_Z, false, 90}, KeyRow{"Digit0", Qt::Key_0, false, 48},
                      KeyRow{"Digit9", Qt::Key_9, false, 57}, KeyRow{"Space", Qt::Key_Space, false, 32},
                      KeyRow{"Return", Qt::Key_Return, false, 13}, KeyRow{"KeypadEnter", Qt::Key_Enter, true, 13},
                      KeyRow{"Left", Qt::Key_Left, false, 37}, KeyRow{"Up", Qt::Key_Up, false, 38},
                      KeyRow{"Right", Qt::Key_Right, false, 39}, KeyRow{"Down", Qt::Key_Down, false, 40},
                      KeyRow{"Tab", Qt::Key_Tab, false, 9}, KeyRow{"Escape", Qt::Key_Escape, false, 27},
                      KeyRow{"Shift", Qt::Key_Shift, false, 16}, KeyRow{"F1", Qt::Key_F1, false, 112},
                      KeyRow{"F12", Qt::Key_F12, false, 123}, KeyRow{"ShiftedOne", Qt::Key_Exclam, false, 49},
                      KeyRow{"Semicolon", Qt::Key_Semicolon, false, 186}, KeyRow{"Keypad5", Qt::Key_5, true, 101},
                      KeyRow{"KeypadPlus", Qt::Key_Plus, true, 107}, KeyRow{"NoCode", Qt::Key_yen, false, 0},
                      KeyRow{"GreekLetter", 0x3b1, false, 0}),
    [](const auto& info) { return info.param.name; });

// Key codes of X and Wayland (evdev + 8) for the keys a Greek layout turns
// into Greek letters.
TEST(VirtualKeys, LettersAndDigitsAreFoundByTheirPlace) {
  // Place 23 arrives as 31 and must give 'I', whatever letter the layout puts there. Codes 0 and 5
  // lie below the offset of 8, where an unchecked unsigned subtraction would wrap round to a huge
  // number.
  const struct {
    std::uint32_t scanCode;
    std::int16_t virtualKey;
  } rows[] = {{23 + 8, 'I'}, {50 + 8, 'M'}, {36 + 8, 'J'}, {37 + 8, 'K'}, {16 + 8, 'Q'}, {38 + 8, 'L'},
              {2 + 8, '1'},  {11 + 8, '0'}, {1 + 8, 0},    {57 + 8, 0},   {0, 0},        {5, 0}};
  for (const auto& row : rows) EXPECT_EQ(virtualKeyFromScanCode(row.scanCode), row.virtualKey) << row.scanCode;
}

// The trip starts from the code because the other direction is not one to one: Return and the
// keypad's Enter both give 13.
TEST(VirtualKeys, EveryCodeWithAKeyComesBack) {
  for (int code = 1; code < 256; ++code) {
    const QtKey k = qtKeyFromVirtualKey(static_cast<std::int16_t>(code));
    if (k.qtKey == 0) continue;
    EXPECT_EQ(virtualKeyFromQt(k.qtKey, k.keypad), code) << code;
  }
}

TEST(VirtualKeys, CodesWithoutAKeyGiveNone) {
  for (const std::int16_t code : {0, 7, 255, -1}) EXPECT_EQ(qtKeyFromVirtualKey(code).qtKey, 0) << code;
}

}  // namespace
}  // namespace halmoret::forms
