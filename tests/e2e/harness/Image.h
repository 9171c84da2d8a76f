#pragma once
// A screenshot: 8-bit RGB, rows top to bottom.
#include <cstdint>
#include <string>
#include <vector>

namespace e2e {

struct Rgb {
  int r = 0, g = 0, b = 0;
  bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgb;  // (y * width + x) * 3

  Rgb At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {-1, -1, -1};
    const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 3;
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

// The part of a screenshot that a window covers.
inline Image Crop(const Image& shot, int left, int top, int width, int height) {
  Image part;
  part.width = width;
  part.height = height;
  part.rgb.reserve(static_cast<std::size_t>(width) * height * 3);
  for (int y = top; y < top + height; ++y) {
    for (int x = left; x < left + width; ++x) {
      const Rgb p = shot.At(x, y);
      part.rgb.push_back(static_cast<std::uint8_t>(p.r < 0 ? 0 : p.r));
      part.rgb.push_back(static_cast<std::uint8_t>(p.g < 0 ? 0 : p.g));
      part.rgb.push_back(static_cast<std::uint8_t>(p.b < 0 ? 0 : p.b));
    }
  }
  return part;
}

// Pixels of a grid every third pixel that are not the colour (a monitor that
// must be black, or the desk's colour again); the first one described.
int PixelsNot(const Image& shot, const Rgb& colour, std::string* first);

}  // namespace e2e
