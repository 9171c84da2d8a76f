#pragma once
// The program's icon, drawn by code from the lamps: a black panel with a
// grey edge and nine lamps in three rows, as pixels with opacity at any size
// that is a multiple of 8, and as a scalable vector picture. Both come from
// one layout on a 64-unit grid.
#include <cstdint>
#include <string>
#include <vector>

namespace assets {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 0;
  bool operator==(const Rgba& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Top-down rows of pixels, not premultiplied.
struct RgbaBitmap {
  int width = 0;
  int height = 0;
  std::vector<Rgba> pixels;
  const Rgba& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

// Which of the nine lamps are lit, row by row from the top.
constexpr bool kIconLit[3][3] = {{true, false, true}, {false, true, true}, {true, true, false}};
// A lamp's square on the grid: the first one's corner and the pitch.
constexpr int kIconGrid = 64;
constexpr int kIconFirstLamp = 8;
constexpr int kIconLampPitch = 16;

// The icon at size x size pixels. Throws std::invalid_argument unless size
// is a multiple of 8 from 16.
RgbaBitmap DrawIcon(int size);

// The same icon as an SVG document on the 64-unit grid.
std::string DrawIconSvg();

}  // namespace assets
