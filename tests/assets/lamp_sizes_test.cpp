// Lamps at any size, as the saver draws them for other DPIs.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <vector>

#include "AssetProbe.h"
#include "assets/LampArt.h"

namespace {

using assets::DrawLamp;
using assets::Rgb;
using probe::LampUnits;

// Away from the borders (within 0.1 lamp pixel) each ring has its colours at every size.
TEST(LampSizes, GeometryScalesWithEverySize) {
  // Odd sizes have one middle pixel and even sizes have two, so the run of sizes covers both ways
  // of centring, down to a lamp of a single pixel.
  for (int size = 1; size <= 120; ++size) {
    const assets::Bitmap lit = DrawLamp(true, size);
    const assets::Bitmap unlit = DrawLamp(false, size);
    // Stops here on a wrong count, before the loops below read size x size pixels.
    ASSERT_EQ(lit.pixels.size(), static_cast<std::size_t>(size * size)) << "size " << size;
    ASSERT_EQ(unlit.pixels.size(), static_cast<std::size_t>(size * size)) << "size " << size;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x) {
        const double d = LampUnits(lit, x, y);
        const Rgb& l = lit.at(x, y);
        const Rgb& u = unlit.at(x, y);
        const bool black = u == Rgb{};
        // The disc ends at 13.5 lamp pixels. Distances from 13.4 to 13.6 are left unchecked, since
        // pixels there may blend both sides.
        if (d < 13.4) {
          ASSERT_EQ(l.r, 255) << "size " << size << " at " << x << "," << y;
          ASSERT_FALSE(black) << "size " << size << " at " << x << "," << y;
        }
        if (d > 13.6) {
          ASSERT_LT(l.r, 255) << "size " << size << " at " << x << "," << y;
          ASSERT_TRUE(black) << "size " << size << " at " << x << "," << y;
        }
        // The lower bound starts only at 14.6 because the dark rim lies between the disc and the
        // glow.
        if (d > 14.6 && d < 27.4) {
          ASSERT_GE(l.r, 37) << "size " << size << " at " << x << "," << y;
        }
        if (d > 27.6) {
          ASSERT_EQ(l, Rgb{}) << "size " << size << " at " << x << "," << y;
        }
      }
  }
}

TEST(LampSizes, EverySizeIsSymmetric) {
  for (int size = 1; size <= 120; ++size)
    for (bool lit : {true, false}) {
      const assets::Bitmap b = DrawLamp(lit, size);
      for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
          // Together with the diagonal check below this also proves top and bottom alike: (x, y)
          // equals (y, x), which equals (size - 1 - y, x), which equals (x, size - 1 - y).
          ASSERT_EQ(b.at(x, y), b.at(size - 1 - x, y))
              << "size " << size << " at " << x << "," << y;
          ASSERT_EQ(b.at(x, y), b.at(y, x)) << "size " << size << " at " << x << "," << y;
        }
    }
}

TEST(LampSizes, SizesBelowOneAreRejected) {
  // INT_MIN is the extreme case: squaring or negating it overflows an int, so the size has to be
  // refused before such arithmetic.
  for (int size : {0, -1, INT_MIN})
    for (bool lit : {true, false})
      EXPECT_THROW(DrawLamp(lit, size), std::invalid_argument) << "size " << size;
}

}  // namespace
