#pragma once
// A screenshot: 8-bit RGB, rows top to bottom.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <stdexcept>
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

// A binary PPM (P6, maxval 255), as grim writes it; throws std::runtime_error.
inline Image ImageFromPpm(const std::string& data) {
  std::istringstream in(data);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  in.get();
  if (magic != "P6" || width <= 0 || height <= 0 || maxval != 255) {
    throw std::runtime_error("not a P6 picture (" + std::to_string(data.size()) + " bytes)");
  }
  Image image;
  image.width = width;
  image.height = height;
  const std::size_t size = static_cast<std::size_t>(width) * height * 3;
  const auto offset = static_cast<std::size_t>(in.tellg());
  if (data.size() < offset + size) throw std::runtime_error("PPM picture cut short");
  image.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(offset),
                   data.begin() + static_cast<std::ptrdiff_t>(offset + size));
  return image;
}

}  // namespace e2e
