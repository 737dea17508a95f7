/*
 * Checks the conversion between twips, 1440 to the inch, and pixels at a given dpi. A table drives
 * the twips-to-pixels direction with exact, fractional, negative and extreme values. Two plain
 * tests cover the way back, over a range of whole pixels and for a dpi of zero.
 */
#include "forms/twips.h"

#include <gtest/gtest.h>

#include <limits>

namespace halmoret::forms {
namespace {

struct Conversion {
  const char* name;
  Twips twips;
  double dpi;
  int pixels;
};

class TwipsToPixels : public ::testing::TestWithParam<Conversion> {};

TEST_P(TwipsToPixels, RoundsToTheNearestPixel) {
  EXPECT_EQ(twipsToPixels(GetParam().twips, GetParam().dpi), GetParam().pixels);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, TwipsToPixels,
    ::testing::Values(Conversion{"DesignClientWidthAt96", 3240, 96, 216},
                      Conversion{"DesignClientHeightAt96", 1905, 96, 127},
                      Conversion{"DesignOuterWidthAt96", 3330, 96, 222},
                      Conversion{"FittedClientWidthAt96", 3245, 96, 216},  // 216.33
                      Conversion{"HalfPixelRoundsUp", 1455, 144, 146},     // 145.5
                      Conversion{"DesignClientWidthAt192", 3240, 192, 432},
                      Conversion{"NegativeLeft", -1000, 96, -67},          // -66.67
                      Conversion{"Zero", 0, 120, 0},
                      Conversion{"LargestTwipsStayInRange", std::numeric_limits<Twips>::max(), 2880,
                                 std::numeric_limits<int>::max()}),
    [](const auto& info) { return info.param.name; });

TEST(Twips, PixelsBackToTwipsRoundTripAtWholePixels) {
  // At 192 dpi one pixel is 7.5 twips, and whether that is kept or becomes 7 or 8, it must convert
  // back to 1.
  for (const double dpi : {96.0, 120.0, 144.0, 192.0})
    for (int px = -50; px <= 500; ++px) EXPECT_EQ(twipsToPixels(pixelsToTwips(px, dpi), dpi), px) << dpi;
}

// The dpi is the divisor in this direction, so zero needs an answer of its own.
TEST(Twips, NoDpiGivesNoTwips) { EXPECT_EQ(pixelsToTwips(100, 0), 0); }

}  // namespace
}  // namespace halmoret::forms
