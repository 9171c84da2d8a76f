// The icon against the lamps it is drawn from: the committed files are what
// the code draws, the vector lamp is the pixel lamp, and at every size the
// panel holds the nine lamps as the layout says, opaque, in a clear square.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "AssetProbe.h"
#include "assets/AssetFiles.h"
#include "assets/IconArt.h"
#include "assets/LampArt.h"

namespace {

using assets::Rgb;
using assets::Rgba;

TEST(IconFiles, CommittedFilesAreWhatTheGeneratorWrites) {
  const std::vector<assets::AssetFile> files = assets::DrawIconFiles();
  std::vector<std::string> names;
  for (const assets::AssetFile& file : files) {
    names.push_back(file.name);
    EXPECT_TRUE(probe::ReadFile(probe::AssetPath(file.name)) == file.bytes)
        << "assets/" << file.name << " differs from the drawing: run `generate_assets "
        << BLC_ASSET_DIR << "` and commit the files";
  }
  EXPECT_EQ(names,
            (std::vector<std::string>{"icon.svg", "icon_64.png", "icon_128.png", "icon_256.png"}));
}

// What the vector lamp shows at d pixels of the 55-pixel lamp from its centre.
Rgb VectorColour(const assets::LampRings& lamp, double d) {
  const auto value = [](const assets::Fraction& f) { return double(f.num) / double(f.den); };
  const double disc = value(lamp.discRadius);
  if (d < disc) {
    const double t = d / disc;
    for (std::size_t i = 1; i < lamp.disc.size(); ++i) {
      const double from = value(lamp.disc[i - 1].at), to = value(lamp.disc[i].at);
      if (t > to) continue;
      const double w = (t - from) / (to - from);
      const auto mix = [&](std::uint8_t a, std::uint8_t b) {
        return static_cast<std::uint8_t>(std::lround(a + (b - a) * w));
      };
      const Rgb& a = lamp.disc[i - 1].colour;
      const Rgb& b = lamp.disc[i].colour;
      return Rgb{mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
    }
  }
  Rgb shown;  // the smallest ring that holds it; black outside them all
  for (const auto& ring : lamp.rings) {
    if (d < value(ring.radius)) shown = ring.colour;
  }
  return shown;
}

TEST(IconLamp, TheVectorLampIsThePixelLamp) {
  for (const bool lit : {true, false}) {
    SCOPED_TRACE(lit ? "lit" : "unlit");
    const assets::Bitmap pixels = assets::DrawLamp(lit, assets::kLampPixels);
    const assets::LampRings lamp = assets::DescribeLamp(lit);
    int differing = 0, worst = 0;
    for (int y = 0; y < pixels.height; ++y) {
      for (int x = 0; x < pixels.width; ++x) {
        const double d = probe::LampUnits(pixels, x, y);
        const Rgb want = pixels.at(x, y), got = VectorColour(lamp, d);
        // A pixel whose centre lies within a hair of an edge may fall either side.
        bool nearEdge = std::abs(d - double(lamp.discRadius.num) / lamp.discRadius.den) < 0.05;
        for (const auto& ring : lamp.rings) {
          nearEdge = nearEdge || std::abs(d - double(ring.radius.num) / ring.radius.den) < 0.05;
        }
        if (nearEdge) continue;
        const int off = std::max(
            {std::abs(want.r - got.r), std::abs(want.g - got.g), std::abs(want.b - got.b)});
        worst = std::max(worst, off);
        differing += off > 0 ? 1 : 0;
      }
    }
    // The gradient is linear between stops where the pixels pale with the
    // squared distance: a few levels apart, nowhere more.
    EXPECT_LE(worst, 3) << differing << " pixels differ";
  }
}

TEST(IconArt, PanelOfNineLampsAtEverySize) {
  for (const int size : {16, 48, 64, 128, 256}) {
    SCOPED_TRACE(size);
    const assets::RgbaBitmap icon = assets::DrawIcon(size);
    ASSERT_EQ(icon.width, size);
    ASSERT_EQ(icon.pixels.size(), static_cast<std::size_t>(size * size));
    // The corners clear, the panel's middle column and its lamps opaque.
    EXPECT_EQ(icon.at(0, 0).a, 0);
    EXPECT_EQ(icon.at(size - 1, size - 1).a, 0);
    for (int y = size / 8; y < size - size / 8; ++y) {
      ASSERT_EQ(icon.at(size / 2, y).a, 255) << "row " << y;
    }
    const int pitch = size * assets::kIconLampPitch / assets::kIconGrid;
    for (int row = 0; row < 3; ++row) {
      for (int column = 0; column < 3; ++column) {
        const int first = size * assets::kIconFirstLamp / assets::kIconGrid;
        const Rgba& centre =
            icon.at(first + column * pitch + pitch / 2, first + row * pitch + pitch / 2);
        if (assets::kIconLit[row][column]) {
          EXPECT_EQ(centre.r, 255) << "lit lamp " << row << "," << column;
        } else {
          EXPECT_TRUE(centre.r > 40 && centre.r < 90 && centre.g < 10)
              << "unlit lamp " << row << "," << column << ": " << int(centre.r);
        }
      }
    }
  }
  for (const int bad : {0, 8, 60, 65}) {
    EXPECT_THROW(assets::DrawIcon(bad), std::invalid_argument) << bad;
  }
}

TEST(IconArt, TheSvgPlacesTheLitAndUnlitLampsOfTheLayout) {
  const std::string svg = assets::DrawIconSvg();
  std::string uses;
  for (std::size_t at = svg.find("<use xlink:href=\"#"); at != std::string::npos;
       at = svg.find("<use xlink:href=\"#", at + 1)) {
    uses += svg.compare(at + 18, 3, "lit") == 0 ? '1' : '0';
  }
  std::string want;
  for (const auto& row : assets::kIconLit) {
    for (const bool lit : row) want += lit ? '1' : '0';
  }
  EXPECT_EQ(uses, want);
  EXPECT_NE(svg.find("viewBox=\"0 0 64 64\""), std::string::npos);
}

}  // namespace
