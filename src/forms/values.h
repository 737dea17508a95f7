#pragma once
// The kit's plain values: colours, border styles and the kinds of control.
// Free of Qt and of code, so that the keyboard logic (src/core), which works
// on an abstract window and never links the kit, shares these definitions.

#include <cstdint>

namespace halmoret::forms {

using Colour = std::uint32_t;  // 0x00BBGGRR

namespace border {
inline constexpr std::int16_t Sizable = 2;
inline constexpr std::int16_t FixedDialog = 3;
}  // namespace border

enum class ControlKind { Frame, CommandButton, Timer };

}  // namespace halmoret::forms
