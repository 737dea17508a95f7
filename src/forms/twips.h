#pragma once
// Twips (1/1440 inch) and pixels. Pixels are the screen's logical
// (device-independent) pixels, so a window keeps its physical size on any
// display and Qt scales it on high-DPI screens.

#include <cstdint>

#include <halmoret/forms/forms_export.h>

namespace halmoret::forms {

using Twips = std::int32_t;

inline constexpr int TwipsPerInch = 1440;

// px = twips × dpi / 1440, rounded to the nearest pixel.
HALMORET_FORMS_EXPORT int twipsToPixels(Twips twips, double dpi);
// The inverse, rounded to the nearest twip; saturates at the Twips range.
HALMORET_FORMS_EXPORT Twips pixelsToTwips(int pixels, double dpi);

}  // namespace halmoret::forms
