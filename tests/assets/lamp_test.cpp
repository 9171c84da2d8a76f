// The lamps against their description: the committed 96-dpi files, and the
// drawing at 96, 192 and 288 dpi, where every distance scales with the size.
#include <gtest/gtest.h>

#include <initializer_list>
#include <ostream>
#include <string>
#include <vector>

#include "AssetProbe.h"
#include "assets/AssetFiles.h"
#include "assets/BmpFile.h"
#include "assets/LampArt.h"

namespace {

using assets::Bitmap;
using assets::Rgb;
using probe::LampUnits;

struct Source {
  const char* name;
  // Also the factor for the pixel positions in the tests, which are written for the 55-pixel lamp.
  int scale;  // the lamp's size is 55 times this
  bool fromFiles;
};

// GoogleTest finds this by its name and argument type and prints the case name in failures instead
// of the raw bytes of the struct.
void PrintTo(const Source& s, std::ostream* os) { *os << s.name; }

struct Lamps {
  Bitmap lit;
  Bitmap unlit;
};

// Both branches give the same pair of bitmaps, so the tests below need not know whether they look
// at decoded files or at fresh drawings.
Lamps Load(const Source& s) {
  if (!s.fromFiles) {
    return {assets::DrawLamp(true, assets::kLampPixels * s.scale),
            assets::DrawLamp(false, assets::kLampPixels * s.scale)};
  }
  return {assets::DecodeBmp(probe::ReadFile(probe::AssetPath(assets::kLitLampFile))),
          assets::DecodeBmp(probe::ReadFile(probe::AssetPath(assets::kUnlitLampFile)))};
}

// The one or two rows (and columns) through the centre.
std::vector<int> Middle(int size) {
  // 55 pixels give row 27 alone; 110 pixels have their centre between two pixels and give rows 54
  // and 55.
  if (size % 2) return {size / 2};
  return {size / 2 - 1, size / 2};
}

// A pixel on a line through the centre: along a row when horizontal, else along a column.
const Rgb& OnLine(const Bitmap& b, int line, int pos, bool horizontal) {
  return horizontal ? b.at(pos, line) : b.at(line, pos);
}

bool Black(const Rgb& p) { return p == Rgb{}; }

std::string Show(const Rgb& p) {
  return "(" + std::to_string(p.r) + "," + std::to_string(p.g) + "," + std::to_string(p.b) + ")";
}

class LampPictures : public ::testing::TestWithParam<Source> {
 protected:
  // A failed ASSERT in SetUp keeps the test body from running, so the bodies can index by size()
  // without checking the bitmaps again.
  void SetUp() override {
    lamps_ = Load(GetParam());
    const int size = assets::kLampPixels * GetParam().scale;
    ASSERT_EQ(lamps_.lit.width, size);
    ASSERT_EQ(lamps_.lit.height, size);
    ASSERT_EQ(lamps_.unlit.width, size);
    ASSERT_EQ(lamps_.unlit.height, size);
  }
  int k() const { return GetParam().scale; }
  int size() const { return lamps_.lit.width; }
  Lamps lamps_;
};

TEST_P(LampPictures, DiscFillsPixels14To40OnBothAxes) {
  // Lamp pixels 14 to 40 become k times as many: at scale 2 they are 28 to 81 of 110, which leaves
  // 28 pixels on either side.
  const int first = 14 * k();
  const int last = 41 * k() - 1;
  for (bool horizontal : {true, false}) {
    for (int line : Middle(size())) {
      for (int pos = 0; pos < size(); ++pos) {
        const bool disc = pos >= first && pos <= last;
        const Rgb& lit = OnLine(lamps_.lit, line, pos, horizontal);
        const Rgb& unlit = OnLine(lamps_.unlit, line, pos, horizontal);
        // Comparing two truth values checks both directions at once: full red inside the disc, and
        // nowhere outside it on this line.
        EXPECT_EQ(lit.r == 255, disc) << "lit " << Show(lit) << " at " << pos << " on line " << line
                                      << (horizontal ? " across" : " down");
        EXPECT_EQ(!Black(unlit), disc) << "unlit " << Show(unlit) << " at " << pos << " on line "
                                       << line << (horizontal ? " across" : " down");
      }
    }
  }
}

TEST_P(LampPictures, LitDiscIsFullRedAndPalesTowardsItsRim) {
  // One pixel at odd sizes, and the block of four around the centre at even ones.
  for (int y : Middle(size()))
    for (int x : Middle(size())) {
      const Rgb& c = lamps_.lit.at(x, y);
      EXPECT_EQ(c.r, 255);
      EXPECT_EQ(c.g, c.b);
      EXPECT_GE(c.g, 16);
      EXPECT_LE(c.g, 18) << "centre " << Show(c);
    }
  for (int y = 0; y < size(); ++y)
    for (int x = 0; x < size(); ++x) {
      const Rgb& c = lamps_.lit.at(x, y);
      // Stops 0.1 short of the disc's edge at 13.5, where a pixel may already mix with the rim.
      if (LampUnits(lamps_.lit, x, y) < 13.4) {
        EXPECT_EQ(c.g, c.b) << "disc pixel " << x << "," << y << " " << Show(c);
        EXPECT_LE(c.g, 90) << "disc pixel " << x << "," << y;
      }
    }
  // From the centre out to the rim along the middle row, green and blue only grow.
  const int y = Middle(size()).front();
  int previous = 0;
  // Walks left to the disc's first pixel. Equal neighbours pass, since a rounded gradient may
  // repeat a value; only a drop fails.
  for (int x = Middle(size()).front(); x >= 14 * k(); --x) {
    EXPECT_GE(lamps_.lit.at(x, y).g, previous) << "at " << x;
    previous = lamps_.lit.at(x, y).g;
  }
  // The last pixel of the walk above. With 16 to 18 at the centre and 65 to 90 here, a flat disc
  // would fail.
  const Rgb& edge = lamps_.lit.at(14 * k(), y);
  EXPECT_GE(edge.g, 65) << "rim of the disc " << Show(edge);
  EXPECT_LE(edge.g, 90) << "rim of the disc " << Show(edge);
}

TEST_P(LampPictures, OnePixelDarkRimSeparatesDiscFromGlow) {
  const int last = size() - 1;
  for (bool horizontal : {true, false})
    for (int line : Middle(size()))
      for (int i = 0; i < k(); ++i) {
        // The rim pixel and its mirror image on the far side. At scale 2 the rim is two pixels
        // wide: i = 0 gives 27 and 82, i = 1 gives 26 and 83.
        for (int pos : {14 * k() - 1 - i, last - (14 * k() - 1 - i)}) {
          const Rgb& rim = OnLine(lamps_.lit, line, pos, horizontal);
          EXPECT_GE(rim.r, 60) << "rim " << Show(rim) << " at " << pos;
          EXPECT_LE(rim.r, 90) << "rim " << Show(rim) << " at " << pos;
          EXPECT_EQ(rim.g, 0);
          EXPECT_EQ(rim.b, 0);
        }
        // One lamp pixel further out than the rim pixel of the same i: 25 against 27 at scale 2.
        // This is checked on the near side only.
        const Rgb& glow = OnLine(lamps_.lit, line, 13 * k() - 1 - i, horizontal);
        EXPECT_GT(glow.r, OnLine(lamps_.lit, line, 14 * k() - 1 - i, horizontal).r)
            << "the glow is brighter than the rim";
      }
}

TEST_P(LampPictures, GlowIsPureRedAndDimsFrom99To41) {
  for (bool horizontal : {true, false})
    for (int line : Middle(size()))
      for (bool outwardsLeft : {true, false}) {
        SCOPED_TRACE(std::string(horizontal ? "across" : "down") + " line " + std::to_string(line) +
                     (outwardsLeft ? " towards 0" : " towards the end"));
        // At scale 1 this is pixel 12, as pixel 13 is the rim and 14 the start of the disc.
        const int start = 13 * k() - 1;  // the first glow pixel, counted from the edge
        // One above the largest colour value: the first pixel passes the dimming check, and the
        // step check below can tell that it has no neighbour yet.
        int previous = 256;
        for (int i = start; i >= 0; --i) {
          const int pos = outwardsLeft ? i : size() - 1 - i;
          const Rgb& c = OnLine(lamps_.lit, line, pos, horizontal);
          EXPECT_EQ(c.g, 0) << "at " << pos;
          EXPECT_EQ(c.b, 0) << "at " << pos;
          EXPECT_LE(c.r, previous) << "at " << pos;
          if (previous != 256) {
            // With the check above this limits a step to between 0 and 10, so the glow may neither
            // brighten outwards nor fall off in one jump.
            EXPECT_LE(previous - c.r, 10) << "a step of about 8 at " << pos;
          }
          // The three lamp pixels nearest the rim share the full glow. At scale 2 they are i = 25
          // down to 20.
          if (start - i < 3 * k()) {
            EXPECT_EQ(c.r, 99) << "next to the rim, at " << pos;
          }
          previous = c.r;
        }
        // The outermost pixel of the line. At scale 1 the centre is pixel 27, so pixel 0 is 27
        // pixels away.
        const Rgb& rim27 = OnLine(lamps_.lit, line, outwardsLeft ? 0 : size() - 1, horizontal);
        EXPECT_GE(rim27.r, 37) << "about 41 at 27 pixels from the centre";
        EXPECT_LE(rim27.r, 45) << "about 41 at 27 pixels from the centre";
      }
}

TEST_P(LampPictures, GlowFillsItsRingAndTheCornersAreBlack) {
  for (int y = 0; y < size(); ++y)
    for (int x = 0; x < size(); ++x) {
      const double d = LampUnits(lamps_.lit, x, y);
      const Rgb& c = lamps_.lit.at(x, y);
      // This bound also takes in the dark rim, so green and blue must be gone from there outwards,
      // while red need only be below 255.
      if (d > 13.6) {
        EXPECT_LT(c.r, 255) << x << "," << y;
        EXPECT_EQ(c.g, 0) << x << "," << y;
        EXPECT_EQ(c.b, 0) << x << "," << y;
      }
      if (d > 14.6 && d < 27.4) {
        EXPECT_GE(c.r, 37) << "glow at " << x << "," << y;
      }
      if (d > 27.6) {
        EXPECT_TRUE(Black(c)) << "beyond the glow at " << x << "," << y << " " << Show(c);
      }
    }
  // Along a diagonal the glow dims to black and stays black.
  int previous = 256;
  for (int i = size() / 2; i >= 0; --i) {
    // Skips the disc and the rim: red falls from 255 to the dark rim and rises again to the glow,
    // so a check that it only dims has to start beyond them.
    if (LampUnits(lamps_.lit, i, i) < 14.6) continue;
    EXPECT_LE(lamps_.lit.at(i, i).r, previous) << "diagonal at " << i;
    previous = lamps_.lit.at(i, i).r;
  }
  // Holds the red of pixel (0, 0), the last one visited. It would still be 256 if the loop had
  // skipped the whole diagonal.
  EXPECT_EQ(previous, 0) << "corner";
}

TEST_P(LampPictures, UnlitDiscIsDimRedWithASoftEdgeAndNoGlow) {
  for (int y : Middle(size()))
    for (int x : Middle(size())) {
      const Rgb& c = lamps_.unlit.at(x, y);
      EXPECT_GE(c.r, 55) << "centre " << Show(c);
      EXPECT_LE(c.r, 65) << "centre " << Show(c);
    }
  int brightest = 0;
  for (int y = 0; y < size(); ++y)
    for (int x = 0; x < size(); ++x) {
      const double d = LampUnits(lamps_.unlit, x, y);
      const Rgb& c = lamps_.unlit.at(x, y);
      // Keeps well inside the disc, whose soft edge is darker than these ranges allow.
      if (d <= 12.0) {
        EXPECT_GE(c.r, 55) << x << "," << y;
        EXPECT_LE(c.r, 80) << x << "," << y;
        EXPECT_GE(c.g, 3) << x << "," << y;
        EXPECT_LE(c.g, 6) << x << "," << y;
        EXPECT_EQ(c.b, 2) << x << "," << y;
        // Remembered for the soft edge check at the end, which compares the disc's first pixel
        // with the brightest one inside.
        if (c.r > brightest) brightest = c.r;
      }
      if (d > 13.6) {
        EXPECT_TRUE(Black(c)) << "no glow at " << x << "," << y << " " << Show(c);
      }
    }
  const int y = Middle(size()).front();
  const Rgb& centre = lamps_.unlit.at(Middle(size()).front(), y);
  const Rgb& nearRim = lamps_.unlit.at(16 * k(), y);  // about 11 pixels out
  // Compared with this picture's own centre, so a disc of one even red fails although its pixels
  // lie within 55 to 80.
  EXPECT_GE(nearRim.r, centre.r + 8) << "rises towards the rim " << Show(nearRim);
  EXPECT_GE(nearRim.r, 68) << Show(nearRim);
  const Rgb& edge = lamps_.unlit.at(14 * k(), y);
  // The two limits make the edge soft: black would mean that the disc starts too late, and a value
  // within 15 of the brightest that it starts abruptly.
  EXPECT_GT(edge.r, 0);
  EXPECT_LE(edge.r + 15, brightest) << "soft edge " << Show(edge);
}

TEST_P(LampPictures, AreSymmetricAboutBothAxesAndTheDiagonal) {
  const int last = size() - 1;
  // Pointers, because an initializer list of bitmaps would copy them both.
  for (const Bitmap* b : {&lamps_.lit, &lamps_.unlit})
    for (int y = 0; y < size(); ++y)
      for (int x = 0; x < size(); ++x) {
        ASSERT_EQ(b->at(x, y), b->at(last - x, y)) << x << "," << y;
        ASSERT_EQ(b->at(x, y), b->at(x, last - y)) << x << "," << y;
        ASSERT_EQ(b->at(x, y), b->at(y, x)) << x << "," << y;
      }
}

// The same tests run on the decoded files and on drawings of 55, 110 and 165 pixels; only 110 is
// even and has two middle lines. The names become part of the test names, where GoogleTest wants
// letters and digits.
INSTANTIATE_TEST_SUITE_P(
    , LampPictures,
    ::testing::Values(Source{"CommittedFiles", 1, true}, Source{"Drawn96Dpi", 1, false},
                      Source{"Drawn192Dpi", 2, false}, Source{"Drawn288Dpi", 3, false}),
    [](const ::testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

}  // namespace
