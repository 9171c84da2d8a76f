#pragma once
// The .cur file writer: one 24-bit image with its AND mask and hot spot.
#include <cstdint>
#include <vector>

#include "assets/LampArt.h"

namespace assets {

// Throws std::invalid_argument for a cursor wider or taller than 256, pixels
// or mask that do not match its size, or a hot spot outside it.
std::vector<std::uint8_t> EncodeCur(const Cursor& cursor);

}  // namespace assets
