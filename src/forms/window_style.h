#pragma once
// The window-manager functions behind the tool-window toggle, over the kit's
// native handles. Of the extended style only WS_EX_TOOLWINDOW has a meaning
// here: it makes the form a tool window (a utility window on X11) when the
// frame is next changed with SWP_FRAMECHANGED. Other bits are kept and read
// back. Like the functions they stand for, they return 0 for a bad handle.
// The functions, their parameters (cx, cy) and the constants are named as
// the contract names them, not by this project's style.

#include <cstdint>

#include <halmoret/forms/forms_export.h>
#include "forms/form.h"

namespace halmoret::forms {

inline constexpr std::int32_t GWL_EXSTYLE = -20;
inline constexpr std::int32_t WS_EX_TOOLWINDOW = 0x80;
inline constexpr std::uint32_t SWP_NOSIZE = 0x0001;
inline constexpr std::uint32_t SWP_NOMOVE = 0x0002;
inline constexpr std::uint32_t SWP_NOZORDER = 0x0004;
inline constexpr std::uint32_t SWP_FRAMECHANGED = 0x0020;

// The value at `index`; 0 for an unknown handle or index.
HALMORET_FORMS_EXPORT std::int32_t GetWindowLongA(WindowHandle window, std::int32_t index);
// Stores `value` at `index` and returns the previous value; 0 for an unknown
// handle or index.
HALMORET_FORMS_EXPORT std::int32_t SetWindowLongA(WindowHandle window, std::int32_t index, std::int32_t value);
// Moves (x, y) and sizes (cx, cy) the outer window in pixels unless
// SWP_NOMOVE / SWP_NOSIZE; raises it unless SWP_NOZORDER (only the top of the
// stacking order is supported); applies the extended style on
// SWP_FRAMECHANGED. Nonzero on success, 0 for an unknown handle.
HALMORET_FORMS_EXPORT std::int32_t SetWindowPos(WindowHandle window, WindowHandle insertAfter, int x, int y,
                                                int cx, int cy, std::uint32_t flags);

}  // namespace halmoret::forms
