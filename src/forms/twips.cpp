/*
 * Both conversions multiply in double, where the product of two ints cannot overflow, and leave
 * rounding and clamping to saturated. At 96 dpi, 15 twips give 1 pixel.
 */
#include "forms/twips.h"

#include <cmath>
#include <limits>

namespace halmoret::forms {

namespace {

template <class T>
T saturated(double value) {
  constexpr double Lowest = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double Highest = static_cast<double>(std::numeric_limits<T>::max());
  // NaN passes both range tests below, so it is caught first.
  if (std::isnan(value)) return 0;
  if (value < Lowest) return std::numeric_limits<T>::min();
  if (value > Highest) return std::numeric_limits<T>::max();
  return static_cast<T>(std::llround(value));
}

}  // namespace

int twipsToPixels(Twips twips, double dpi) {
  return saturated<int>(static_cast<double>(twips) * dpi / TwipsPerInch);
}

Twips pixelsToTwips(int pixels, double dpi) {
  if (dpi <= 0) return 0;
  return saturated<Twips>(static_cast<double>(pixels) * TwipsPerInch / dpi);
}

}  // namespace halmoret::forms
