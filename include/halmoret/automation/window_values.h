#pragma once
/// \file
/// The plain values a window and its controls are described by: colours,
/// border styles and the kinds of control. They sit in the runtime, below
/// both the window kit (src/forms) and the keyboard logic (src/core), so that
/// the logic shares one definition with the kit without knowing the kit.

#include <cstdint>

namespace halmoret::automation {

using Colour = std::uint32_t;  ///< 0x00BBGGRR

/// The border styles of a window.
namespace border {
inline constexpr std::int16_t Sizable = 2;      ///< a resizable window
inline constexpr std::int16_t FixedDialog = 3;  ///< a dialog window of fixed size
}  // namespace border

/// The kinds of control a window holds.
enum class ControlKind {
  Frame,          ///< a coloured rectangle
  CommandButton,  ///< a push button
  Timer,          ///< a timer, without a place on the window
};

}  // namespace halmoret::automation
