#pragma once
// The keyboard's logical layout: which frame and button make up each key, its
// scan numbers and its cell in the two-by-three grid.

#include <array>
#include <cstdint>
#include <string>

#include <halmoret/automation/variant.h>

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

// The names of the controls that make up the keys, for the key table and the
// window's layout alike: highlighting finds a control by name only.
inline constexpr std::array<const char*, 4> ActionFrameNames{"frmAction1", "frmAction2", "frmAction3",
                                                             "frmAction4"};
inline constexpr std::array<const char*, 4> ActionButtonNames{"cmdAction1", "cmdAction2", "cmdAction3",
                                                              "cmdAction4"};
// The Next key is one frame and button spanning both cells of row 3.
inline constexpr const char* NextFrameName = "frmNext";
inline constexpr const char* NextButtonName = "cmdNext";

// The six entries: keys One to Four, then the Next key once per cell.
KeyTable standardKeys();

}  // namespace halmoret::core
