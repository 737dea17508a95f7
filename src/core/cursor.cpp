/*
 * Moves the cursor around the key grid and maps its cell to an entry of the key table.
 */
#include "core/cursor.h"

#include <string>

#include <halmoret/automation/error.h>

namespace halmoret::core {

namespace {

// Wrapping is decided by equality alone, as the grid is walked one cell at a
// time from a cell inside it.
std::int16_t previous(std::int16_t value, std::int16_t last) {
  return value == 1 ? last : static_cast<std::int16_t>(value - 1);
}

// With a last column of 2, Right goes from 1 to 2 and then back to 1.
std::int16_t next(std::int16_t value, std::int16_t last) {
  return value == last ? std::int16_t{1} : static_cast<std::int16_t>(value + 1);
}

}  // namespace

void Cursor::navigate(std::int16_t keyCode) {
  switch (keyCode) {
    case navkey::Up: CurRow = previous(CurRow, RowCount); break;
    case navkey::Down: CurRow = next(CurRow, RowCount); break;
    case navkey::Left: CurColumn = previous(CurColumn, ColumnCount); break;
    case navkey::Right: CurColumn = next(CurColumn, ColumnCount); break;
    default: break;
  }
}

// Fixed cell, independent of RowCount: it must match the Next key's row in standardKeys().
void Cursor::moveToNextKey() {
  CurColumn = 1;
  CurRow = 3;
}

std::size_t keyAtCursor(const KeyTable& keys, const Cursor& cursor) {
  for (std::size_t i = 0; i < keys.size(); ++i) {
    if (keys[i].Column == cursor.CurColumn && keys[i].Row == cursor.CurRow) return i;
  }
  // Not reached with the default two-by-three grid, since standardKeys() has an entry for each of
  // its six cells.
  throw automation::Error(automation::errc::InvalidCall,
                          "No key at column " + std::to_string(cursor.CurColumn) + ", row " +
                              std::to_string(cursor.CurRow));
}

}  // namespace halmoret::core
