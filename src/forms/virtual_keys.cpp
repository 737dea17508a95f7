/*
 * Translates between Qt's key codes and virtual-key codes, by arithmetic where the codes run in
 * step and by table elsewhere. Both tables are searched from the top in either direction, so the
 * order of rows decides which Qt key a shared code gives back. A separate lookup works from a
 * key's place on the keyboard and does not depend on the layout.
 */
#include "forms/virtual_keys_p.h"

#include <Qt>
#include <array>
#include <string_view>

namespace halmoret::forms {

namespace {

struct KeyPair {
  int qt;
  std::int16_t vk;
};

// Keys whose Qt code is not the virtual-key code itself. The first row of a
// virtual-key code is the one qtKeyFromVirtualKey gives back.
constexpr std::array OtherKeys{
    KeyPair{Qt::Key_Backspace, 8},    KeyPair{Qt::Key_Tab, 9},         KeyPair{Qt::Key_Backtab, 9},
    KeyPair{Qt::Key_Clear, 12},       KeyPair{Qt::Key_Return, 13},     KeyPair{Qt::Key_Enter, 13},
    KeyPair{Qt::Key_Shift, 16},       KeyPair{Qt::Key_Control, 17},    KeyPair{Qt::Key_Alt, 18},
    KeyPair{Qt::Key_Pause, 19},       KeyPair{Qt::Key_CapsLock, 20},   KeyPair{Qt::Key_Escape, 27},
    KeyPair{Qt::Key_PageUp, 33},      KeyPair{Qt::Key_PageDown, 34},   KeyPair{Qt::Key_End, 35},
    KeyPair{Qt::Key_Home, 36},        KeyPair{Qt::Key_Left, 37},       KeyPair{Qt::Key_Up, 38},
    KeyPair{Qt::Key_Right, 39},       KeyPair{Qt::Key_Down, 40},       KeyPair{Qt::Key_Print, 44},
    KeyPair{Qt::Key_Insert, 45},      KeyPair{Qt::Key_Delete, 46},     KeyPair{Qt::Key_Meta, 91},
    KeyPair{Qt::Key_Menu, 93},        KeyPair{Qt::Key_NumLock, 144},   KeyPair{Qt::Key_ScrollLock, 145},
    // Shifted digits of the US layout.
    KeyPair{Qt::Key_ParenRight, 48},  KeyPair{Qt::Key_Exclam, 49},     KeyPair{Qt::Key_At, 50},
    KeyPair{Qt::Key_NumberSign, 51},  KeyPair{Qt::Key_Dollar, 52},     KeyPair{Qt::Key_Percent, 53},
    KeyPair{Qt::Key_AsciiCircum, 54}, KeyPair{Qt::Key_Ampersand, 55},  KeyPair{Qt::Key_Asterisk, 56},
    KeyPair{Qt::Key_ParenLeft, 57},
    // Punctuation keys, unshifted and shifted.
    KeyPair{Qt::Key_Semicolon, 186},  KeyPair{Qt::Key_Colon, 186},     KeyPair{Qt::Key_Equal, 187},
    KeyPair{Qt::Key_Plus, 187},       KeyPair{Qt::Key_Comma, 188},     KeyPair{Qt::Key_Less, 188},
    KeyPair{Qt::Key_Minus, 189},      KeyPair{Qt::Key_Underscore, 189}, KeyPair{Qt::Key_Period, 190},
    KeyPair{Qt::Key_Greater, 190},    KeyPair{Qt::Key_Slash, 191},     KeyPair{Qt::Key_Question, 191},
    KeyPair{Qt::Key_QuoteLeft, 192},  KeyPair{Qt::Key_AsciiTilde, 192}, KeyPair{Qt::Key_BracketLeft, 219},
    KeyPair{Qt::Key_BraceLeft, 219},  KeyPair{Qt::Key_Backslash, 220}, KeyPair{Qt::Key_Bar, 220},
    KeyPair{Qt::Key_BracketRight, 221}, KeyPair{Qt::Key_BraceRight, 221}, KeyPair{Qt::Key_Apostrophe, 222},
    KeyPair{Qt::Key_QuoteDbl, 222},
};

// Keypad keys other than the digits (96-105) and Enter.
constexpr std::array KeypadKeys{
    KeyPair{Qt::Key_Asterisk, 106}, KeyPair{Qt::Key_Plus, 107}, KeyPair{Qt::Key_Minus, 109},
    KeyPair{Qt::Key_Period, 110},   KeyPair{Qt::Key_Slash, 111},
};

constexpr int FunctionKeyCount = 24;  // F1-F24 are 112-135

}  // namespace

std::int16_t virtualKeyFromQt(int qtKey, bool keypad) {
  // The keypad comes first because its keys share Qt codes with the main block: the digit 1 is 97
  // here and 49 below, the asterisk 106 here and 56 below. Keypad keys not matched here, such as
  // Enter, go on to the general rules.
  if (keypad) {
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return static_cast<std::int16_t>(96 + qtKey - Qt::Key_0);
    for (const KeyPair& k : KeypadKeys)
      if (k.qt == qtKey) return k.vk;
  }
  // Letters, digits and Space have the same code in both.
  if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) ||
      qtKey == Qt::Key_Space)
    return static_cast<std::int16_t>(qtKey);
  if (qtKey >= Qt::Key_F1 && qtKey < Qt::Key_F1 + FunctionKeyCount)
    return static_cast<std::int16_t>(112 + qtKey - Qt::Key_F1);
  // Several Qt keys may end in one code: Tab and Backtab both give 9.
  for (const KeyPair& k : OtherKeys)
    if (k.qt == qtKey) return k.vk;
  return 0;
}

std::int16_t virtualKeyFromScanCode(std::uint32_t nativeScanCode) {
  // Rows of a PC keyboard by evdev code; X and Wayland add 8.
  struct Row {
    // The evdev code of the row's leftmost key; the others follow without gaps, so a key's index
    // in the string is its distance from this code.
    std::uint32_t first;
    std::string_view keys;
  };
  constexpr Row rows[] = {{2, "1234567890"}, {16, "QWERTYUIOP"}, {30, "ASDFGHJKL"}, {44, "ZXCVBNM"}};
  // The subtraction below is unsigned and would wrap to a huge number for codes under 8.
  if (nativeScanCode < 8) return 0;
  const std::uint32_t evdev = nativeScanCode - 8;
  // For example, native code 31 is evdev 23, which is index 7 of the row starting at 16: the
  // letter I, code 73. Codes between the rows match none of them and give 0.
  for (const Row& row : rows)
    if (evdev >= row.first && evdev < row.first + row.keys.size())
      return static_cast<std::int16_t>(row.keys[evdev - row.first]);
  return 0;
}

QtKey qtKeyFromVirtualKey(std::int16_t virtualKey) {
  const int v = virtualKey;
  // Digits are settled here, so the table's shifted-digit rows serve only the way from Qt: 49
  // gives the key 1, not the exclamation mark.
  if ((v >= 'A' && v <= 'Z') || (v >= '0' && v <= '9') || v == ' ') return {v, false};
  // Keypad results carry true so that the caller can add the keypad modifier; without it, the way
  // back from Qt would give 49 for code 97.
  if (v >= 96 && v <= 105) return {Qt::Key_0 + v - 96, true};
  if (v >= 112 && v < 112 + FunctionKeyCount) return {Qt::Key_F1 + v - 112, false};
  for (const KeyPair& k : KeypadKeys)
    if (k.vk == v) return {k.qt, true};
  // The first match wins: 13 gives Return rather than Enter, and 187 gives the equals sign rather
  // than plus.
  for (const KeyPair& k : OtherKeys)
    if (k.vk == v) return {k.qt, false};
  return {};
}

}  // namespace halmoret::forms
