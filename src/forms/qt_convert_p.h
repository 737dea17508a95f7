#pragma once
// Inside the kit: the kit's values as Qt's.

#include <QColor>
#include <QRect>
#include <algorithm>

#include "forms/form.h"

namespace halmoret::forms {

inline QColor toQColor(Colour c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

inline QRect toPixels(const Rect& r, double dpiX, double dpiY) {
  return QRect(twipsToPixels(r.left, dpiX), twipsToPixels(r.top, dpiY), std::max(0, twipsToPixels(r.width, dpiX)),
               std::max(0, twipsToPixels(r.height, dpiY)));
}

}  // namespace halmoret::forms
