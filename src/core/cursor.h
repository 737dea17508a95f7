#pragma once
// The selection cursor of directed scanning, walking the key grid.

#include <cstddef>
#include <cstdint>

#include "core/key_table.h"

namespace halmoret::core {

// Virtual-key codes of the letters that move the cursor.
namespace navkey {
inline constexpr std::int16_t Up = 73;     // I
inline constexpr std::int16_t Left = 74;   // J
inline constexpr std::int16_t Right = 75;  // K
inline constexpr std::int16_t Down = 77;   // M
}  // namespace navkey

struct Cursor {
  std::int16_t CurColumn = 1;
  std::int16_t CurRow = 1;
  std::int16_t ColumnCount = 2;  // last column
  std::int16_t RowCount = 3;     // last row

  // Moves one cell for the four navigation codes, wrapping at the edges;
  // every other code leaves the cursor where it is.
  void navigate(std::int16_t keyCode);
  // The left cell of the Next key.
  void moveToNextKey();
};

// Index of the first entry at the cursor's cell. Throws automation::Error
// (InvalidCall) when no entry covers the cell.
std::size_t keyAtCursor(const KeyTable& keys, const Cursor& cursor);

}  // namespace halmoret::core
