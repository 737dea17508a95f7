/*
 * Checks how the cursor walks its grid of two columns by three rows and how the cell it stands on
 * becomes a key. One parameterised suite presses key codes on a bare Cursor and looks at the final
 * cell; the other goes through a Keyboard and looks at the index keyAtCursor returns. The plain
 * tests cover the Next key's two cells, a cell outside the grid and the state of a new keyboard.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <halmoret/automation/error.h>
#include "core/keyboard.h"
#include "support/automation_error.h"

namespace halmoret::core {
namespace {

struct NavigationCase {
  const char* name;
  std::vector<std::int16_t> keyCodes;  // pressed in order, from (1, 1)
  std::int16_t column;
  std::int16_t row;
};

class CursorNavigation : public ::testing::TestWithParam<NavigationCase> {};

TEST_P(CursorNavigation, EndsAtExpectedCell) {
  Cursor cursor;
  for (std::int16_t code : GetParam().keyCodes) cursor.navigate(code);
  EXPECT_EQ(cursor.CurColumn, GetParam().column);
  EXPECT_EQ(cursor.CurRow, GetParam().row);
  EXPECT_EQ(cursor.ColumnCount, 2);
  EXPECT_EQ(cursor.RowCount, 3);
}

// Of these codes 73 goes up, 77 down, 74 left and 75 right, wrapping at the edges; the rest leave
// the cursor alone. The last case goes to (2, 1) and (2, 2) and then presses four ignored codes,
// so a code that reset the cursor would show.
INSTANTIATE_TEST_SUITE_P(
    Cursor, CursorNavigation,
    ::testing::Values(
        NavigationCase{"Start", {}, 1, 1},
        NavigationCase{"UpFromTopWrapsToNextKeyRow", {73}, 1, 3},
        NavigationCase{"Down", {77}, 1, 2},
        NavigationCase{"LeftFromFirstColumnWraps", {74}, 2, 1},
        NavigationCase{"Right", {75}, 2, 1},
        NavigationCase{"DownFromLastRowWrapsToFirst", {73, 77}, 1, 1},
        NavigationCase{"RightFromLastColumnWrapsToFirst", {75, 75}, 1, 1},
        NavigationCase{"UpThreeTimesIsAFullCircle", {73, 73, 73}, 1, 1},
        NavigationCase{"DownTwiceReachesLastRow", {77, 77}, 1, 3},
        NavigationCase{"LeftFromSecondColumn", {75, 74}, 1, 1},
        NavigationCase{"UpFromMiddleRow", {77, 73}, 1, 1},
        NavigationCase{"LetterL", {76}, 1, 1},
        NavigationCase{"ArrowKeys", {37, 38, 39, 40}, 1, 1},
        NavigationCase{"Space", {32}, 1, 1},
        NavigationCase{"OtherCodes", {0, -1, 72, 78, 105, 107, 109, 32767, -32768}, 1, 1},
        NavigationCase{"OtherCodesAwayFromStart", {75, 77, 76, 32, 38, 13}, 2, 2}),
    [](const auto& info) { return std::string(info.param.name); });

struct CellCase {
  const char* name;
  std::vector<std::int16_t> keyCodes;
  // Zero-based index into Keys(), which runs row by row: column 2 of row 2 is index 3.
  std::size_t key;
};

class KeyAtCursorCell : public ::testing::TestWithParam<CellCase> {};

// Every cell the cursor can reach is covered by the entry whose cell it is.
TEST_P(KeyAtCursorCell, FindsTheEntryOfTheCell) {
  Keyboard keyboard("{id}");
  for (std::int16_t code : GetParam().keyCodes) keyboard.navigateCursor(code);
  const std::size_t i = keyboard.keyAtCursor();
  EXPECT_EQ(i, GetParam().key);
  EXPECT_EQ(keyboard.Keys()[i].Column, keyboard.cursor().CurColumn);
  EXPECT_EQ(keyboard.Keys()[i].Row, keyboard.cursor().CurRow);
}

INSTANTIATE_TEST_SUITE_P(Cursor, KeyAtCursorCell,
                         ::testing::Values(CellCase{"One", {}, 0}, CellCase{"Two", {75}, 1},
                                           CellCase{"Three", {77}, 2},
                                           CellCase{"Four", {77, 75}, 3},
                                           CellCase{"NextLeftCell", {73}, 4},
                                           CellCase{"NextRightCell", {73, 74}, 5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Two cells share one frame and one button, so an index tells cells apart, not controls.
TEST(KeyTable, BothNextCellsNameTheNextControls) {
  const KeyTable keys = standardKeys();
  for (std::size_t i : {4u, 5u}) {
    EXPECT_EQ(keys[i].FrameName, "frmNext");
    EXPECT_EQ(keys[i].ButtonName, "cmdNext");
    EXPECT_TRUE(keys[i].DirectedOnly);
    EXPECT_EQ(keys[i].DirectedOnly.value, -1);
  }
  for (std::size_t i = 0; i < 4; ++i) EXPECT_FALSE(keys[i].DirectedOnly) << i;
}

TEST(Cursor, MoveToNextKeyGoesToTheLeftNextCell) {
  Keyboard keyboard("{id}");
  keyboard.navigateCursor(75);
  keyboard.navigateCursor(77);
  // A copy, so the keyboard's own cursor stays at (2, 2). The move has to reset the column as well
  // as set the row.
  Cursor moved = keyboard.cursor();
  moved.moveToNextKey();
  EXPECT_EQ(moved.CurColumn, 1);
  EXPECT_EQ(moved.CurRow, 3);
  EXPECT_EQ(keyAtCursor(keyboard.Keys(), moved), 4u);
}

TEST(Cursor, CellOutsideTheGridIsAnError) {
  Cursor cursor;
  // Set directly, since navigating wraps at the edge and does not reach column 3. The row keeps
  // its initial 1, which the message repeats.
  cursor.CurColumn = 3;
  EXPECT_AUTOMATION_ERROR(keyAtCursor(standardKeys(), cursor), automation::errc::InvalidCall,
                          "No key at column 3, row 1");
}

// SetColor has not been called, so both colours are zero and a highlight could not be told from
// the background.
TEST(Keyboard, StartsAtFirstKeyWithBlackColours) {
  const Keyboard keyboard("{5A1C}");
  EXPECT_EQ(keyboard.strClassID(), "{5A1C}");
  EXPECT_EQ(keyboard.cursor().CurColumn, 1);
  EXPECT_EQ(keyboard.cursor().CurRow, 1);
  EXPECT_EQ(keyboard.BgColor(), 0u);
  EXPECT_EQ(keyboard.FgColor(), 0u);
}

}  // namespace
}  // namespace halmoret::core
