#pragma once
// Helpers of the asset tests: the committed files and a pixel's distance
// from the lamp's centre.
#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

#include "assets/LampArt.h"

namespace probe {

inline std::string AssetPath(const std::string& name) {
  return std::string(BLC_ASSET_DIR) + "/" + name;
}

// The file's bytes; empty when it cannot be read.
inline std::vector<std::uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in),
                                   std::istreambuf_iterator<char>());
}

// Distance of a pixel's centre from the picture's centre, in pixels of the 55-pixel lamp.
inline double LampUnits(const assets::Bitmap& b, int x, int y) {
  const double dx = x + 0.5 - b.width / 2.0;
  const double dy = y + 0.5 - b.height / 2.0;
  return std::sqrt(dx * dx + dy * dy) * assets::kLampPixels / b.width;
}

// The rows of a byte table end to end: each row a braced list of its own, with
// its comment, which every clang-format keeps on one line.
inline std::vector<std::uint8_t> Join(std::initializer_list<std::vector<std::uint8_t>> rows) {
  std::vector<std::uint8_t> all;
  for (const auto& row : rows) all.insert(all.end(), row.begin(), row.end());
  return all;
}

inline std::uint32_t Le(const std::vector<std::uint8_t>& bytes, std::size_t at, int n) {
  std::uint32_t v = 0;
  for (int i = n - 1; i >= 0; --i) v = (v << 8) | bytes.at(at + static_cast<std::size_t>(i));
  return v;
}

}  // namespace probe
