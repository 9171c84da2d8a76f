#pragma once
// The saver's pictures, drawn by code: the lit and the unlit lamp at any size
// (55 pixels at 96 dpi) and the invisible cursor. The generator writes them
// as resource files; the saver draws them anew at other DPIs.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace assets {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

// Top-down rows of pixels.
struct Bitmap {
  int width = 0;
  int height = 0;
  std::vector<Rgb> pixels;
  const Rgb& at(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

constexpr int kLampPixels = 55;  // at 96 dpi

// A lamp of size x size pixels; the geometry scales with size / 55.
// Throws std::invalid_argument for a size below 1.
Bitmap DrawLamp(bool lit, int size);

// A length or a share as an exact fraction, so that every compiler writes the
// same vector picture.
struct Fraction {
  std::int64_t num = 0, den = 1;
};

// The same lamp as vectors about its centre, for a scalable picture: discs
// from the outside in, each of one colour, radii in pixels of the 55-pixel
// lamp; then the lamp's own disc, its colour given at shares of its radius
// (the stops of a radial gradient). Black outside.
struct LampRings {
  struct Ring {
    Fraction radius;
    Rgb colour;
  };
  struct Stop {
    Fraction at;  // of the disc's radius
    Rgb colour;
  };
  std::vector<Ring> rings;
  Fraction discRadius;
  std::vector<Stop> disc;
};
LampRings DescribeLamp(bool lit);

// A cursor: the colour picture drawn with XOR over what the AND mask keeps.
struct Cursor {
  Bitmap color;
  std::vector<std::uint8_t> andMask;  // top-down, one entry (0 or 1) per pixel
  int hotX = 0;
  int hotY = 0;
};

constexpr int kCursorPixels = 32;

// Black colour and an all-ones mask: drawing it leaves the screen as it was.
Cursor DrawInvisibleCursor();

}  // namespace assets
