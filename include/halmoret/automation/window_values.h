#pragma once
// The plain values a window and its controls are described by: colours,
// border styles and the kinds of control. They sit in the runtime, below
// both the window kit (src/forms) and the keyboard logic (src/core), so that
// the logic shares one definition with the kit without knowing the kit.

#include <cstdint>

namespace halmoret::automation {

using Colour = std::uint32_t;  // 0x00BBGGRR

namespace border {
inline constexpr std::int16_t Sizable = 2;
inline constexpr std::int16_t FixedDialog = 3;
}  // namespace border

enum class ControlKind { Frame, CommandButton, Timer };

}  // namespace halmoret::automation
