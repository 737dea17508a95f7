#pragma once
// The keyboard window as designed: its caption, client size and controls in
// declaration order.

#include <array>
#include <cstdint>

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

struct ControlDesign {
  const char* name;
  forms::ControlKind kind;
  const char* caption;
  forms::Rect geometry;
  std::int16_t tabIndex;  // a timer has none
};

inline constexpr std::array<ControlDesign, 12> Controls{{
    {"Timer1", forms::ControlKind::Timer, "", {}, -1},
    {"cmdNext", forms::ControlKind::CommandButton, "Επόμενο Πληκτρολόγιο", {1005, 2040, 1215, 615}, 9},
    {"Command1", forms::ControlKind::CommandButton, "Command1", {1005, 3000, 1215, 375}, 4},
    {"cmdAction4", forms::ControlKind::CommandButton, "Τέσσερα", {1800, 1080, 1215, 615}, 3},
    {"cmdAction3", forms::ControlKind::CommandButton, "Τρία", {240, 1080, 1215, 615}, 2},
    {"cmdAction2", forms::ControlKind::CommandButton, "Δύο", {1800, 120, 1215, 615}, 1},
    {"cmdAction1", forms::ControlKind::CommandButton, "Ένα", {240, 120, 1215, 615}, 0},
    {"frmAction1", forms::ControlKind::Frame, "", {120, 0, 1455, 855}, 5},
    {"frmAction2", forms::ControlKind::Frame, "", {1680, 0, 1455, 855}, 6},
    {"frmAction3", forms::ControlKind::Frame, "", {120, 960, 1455, 855}, 7},
    {"frmAction4", forms::ControlKind::Frame, "", {1680, 960, 1455, 855}, 8},
    {"frmNext", forms::ControlKind::Frame, "", {885, 1920, 1455, 855}, 10},
}};

}  // namespace halmoret::window::layout
