#pragma once
// The keyboard window as designed: its caption, client size and controls in
// declaration order. The controls that make up keys take their names from
// the key table (core/key_table.h), which the keyboard logic finds them by.

#include <array>
#include <cstdint>

#include "core/key_table.h"
#include "forms/form.h"

namespace halmoret::window::layout {

inline constexpr const char* FormName = "frmHalmoret";
inline constexpr const char* Caption = "Halmoret";
// The name window-manager rules know the keyboard by.
inline constexpr const char* ResourceName = "halmoret-keyboard";
inline constexpr forms::Twips ClientWidth = 3240;
inline constexpr forms::Twips ClientHeight = 1905;
inline constexpr forms::Colour FrameColour = 0x00C0C0FF;
inline constexpr int TimerInterval = 1000;  // milliseconds

// Where a component opens the window: outer left and top on the screen.
inline constexpr forms::Twips OpenLeft = 1000;
inline constexpr forms::Twips OpenTop = 100;
// The outer size of the keyboard without the host's scanner: rows 1 and 2.
inline constexpr forms::Twips ActivateWidth = 3315;
inline constexpr forms::Twips ActivateHeight = 2235;

struct ControlDesign {
  const char* name;
  forms::ControlKind kind;
  const char* caption;
  forms::Rect geometry;
  std::int16_t tabIndex;  // a timer has none
};

inline constexpr std::array<ControlDesign, 12> Controls{{
    {"Timer1", forms::ControlKind::Timer, "", {}, -1},
    {core::NextButtonName, forms::ControlKind::CommandButton, "Επόμενο Πληκτρολόγιο", {1005, 2040, 1215, 615}, 9},
    {"Command1", forms::ControlKind::CommandButton, "Command1", {1005, 3000, 1215, 375}, 4},
    {core::ActionButtonNames[3], forms::ControlKind::CommandButton, "Τέσσερα", {1800, 1080, 1215, 615}, 3},
    {core::ActionButtonNames[2], forms::ControlKind::CommandButton, "Τρία", {240, 1080, 1215, 615}, 2},
    {core::ActionButtonNames[1], forms::ControlKind::CommandButton, "Δύο", {1800, 120, 1215, 615}, 1},
    {core::ActionButtonNames[0], forms::ControlKind::CommandButton, "Ένα", {240, 120, 1215, 615}, 0},
    {core::ActionFrameNames[0], forms::ControlKind::Frame, "", {120, 0, 1455, 855}, 5},
    {core::ActionFrameNames[1], forms::ControlKind::Frame, "", {1680, 0, 1455, 855}, 6},
    {core::ActionFrameNames[2], forms::ControlKind::Frame, "", {120, 960, 1455, 855}, 7},
    {core::ActionFrameNames[3], forms::ControlKind::Frame, "", {1680, 960, 1455, 855}, 8},
    {core::NextFrameName, forms::ControlKind::Frame, "", {885, 1920, 1455, 855}, 10},
}};

}  // namespace halmoret::window::layout
