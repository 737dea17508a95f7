#pragma once
// The keyboard's logical layout: which frame and button make up each key, its
// scan numbers and its cell in the two-by-three grid.

#include <array>
#include <cstdint>
#include <string>

#include "automation/variant.h"

namespace halmoret::core {

struct KeyInfo {
  std::string FrameName;
  std::string ButtonName;
  std::int16_t KeyNumber = 0;    // item scanning
  std::int16_t GroupNumber = 0;  // group scanning
  std::int16_t Column = 0;       // from 1
  std::int16_t Row = 0;          // from 1
  automation::Bool16 DirectedOnly;  // shown only while directed scanning is on
};

using KeyTable = std::array<KeyInfo, 6>;

// The Next key is one frame and button spanning both cells of row 3.
inline constexpr const char* NextFrameName = "frmNext";
inline constexpr const char* NextButtonName = "cmdNext";

// The six entries: keys One to Four, then the Next key once per cell.
KeyTable standardKeys();

}  // namespace halmoret::core
