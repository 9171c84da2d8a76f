#pragma once
// 24-bit uncompressed .bmp files: the writer for the lamp resources and a
// reader for checking them.
#include <cstdint>
#include <vector>

#include "assets/LampArt.h"

namespace assets {

// A bottom-up 24-bit file at 96 dpi. Throws std::invalid_argument when the
// pixels do not match the size.
std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap);

// Reads a 24-bit uncompressed file, bottom-up or top-down. Throws
// std::runtime_error for anything else or a truncated file.
Bitmap DecodeBmp(const std::vector<std::uint8_t>& bytes);

}  // namespace assets
