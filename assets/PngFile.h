#pragma once
// PNG files of 8-bit RGBA pixels, for the icons: written with a small
// deflate of our own (fixed codes, matches found on a hash chain), so that
// every build writes the same bytes, whatever zlib a system has.
#include <cstdint>
#include <vector>

#include "assets/IconArt.h"

namespace assets {

// Throws std::invalid_argument when the pixels do not match the size.
std::vector<std::uint8_t> EncodePng(const RgbaBitmap& bitmap);

// The zlib stream of the bytes (RFC 1950 around RFC 1951).
std::vector<std::uint8_t> Deflate(const std::vector<std::uint8_t>& bytes);

}  // namespace assets
