/*
 * Encodes a Cursor as a .cur file holding a single image. The shape is checked first, because the
 * later steps index the pixels and the mask without further tests. The directory, the info header,
 * the colour rows and the mask rows then follow in that fixed order, and the directory's size and
 * offset fields are computed from the same strides the rows are written with.
 */
#include "assets/CurFile.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "assets/LittleEndian.h"

namespace assets {
namespace {

constexpr std::uint32_t kDirBytes = 6 + 16;  // ICONDIR with its one entry
constexpr std::uint32_t kInfoHeaderBytes = 40;
// The directory entry has one byte for each side, so 256 is the largest it can express, written as
// 0.
constexpr int kMaxSide = 256;

void CheckShape(const Cursor& c) {
  const int w = c.color.width;
  const int h = c.color.height;
  if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide)
    throw std::invalid_argument("cursor size out of range");
  const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
  if (c.color.pixels.size() != count || c.andMask.size() != count)
    throw std::invalid_argument("cursor size, pixels and mask disagree");
  // The hot spot is a zero-based pixel, so in a 32-pixel cursor 31 is the last valid value.
  if (c.hotX < 0 || c.hotY < 0 || c.hotX >= w || c.hotY >= h)
    throw std::invalid_argument("cursor hot spot outside the cursor");
}

// One bit per pixel, the leftmost pixel in the highest bit; rows bottom-up.
void PutMask(std::vector<std::uint8_t>& out, const Cursor& c) {
  const std::size_t stride = RowStride(c.color.width, 1);
  for (int y = c.color.height - 1; y >= 0; --y) {
    const std::size_t row = out.size();
    // Zero filling lets the loop set just the one bits and leaves the padding clear.
    out.resize(row + stride, 0);
    for (int x = 0; x < c.color.width; ++x) {
      // Pixel x = 10 lands in byte 1 of its row as 0x80 >> 2 = 0x20.
      if (c.andMask[static_cast<std::size_t>(y) * static_cast<std::size_t>(c.color.width) +
                    static_cast<std::size_t>(x)])
        out[row + static_cast<std::size_t>(x) / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
    }
  }
}

}  // namespace

std::vector<std::uint8_t> EncodeCur(const Cursor& cursor) {
  CheckShape(cursor);
  const int w = cursor.color.width;
  const int h = cursor.color.height;
  const auto colorBytes =
      static_cast<std::uint32_t>(RowStride(w, 24) * static_cast<std::size_t>(h));
  const auto maskBytes = static_cast<std::uint32_t>(RowStride(w, 1) * static_cast<std::size_t>(h));
  // For 32 x 32 this is 40 + 32 * 96 + 32 * 4 = 3240 bytes, and the whole file is 3262.
  const std::uint32_t imageBytes = kInfoHeaderBytes + colorBytes + maskBytes;

  std::vector<std::uint8_t> out;
  out.reserve(kDirBytes + imageBytes);
  PutU16(out, 0);
  PutU16(out, 2);  // a cursor
  PutU16(out, 1);
  PutU8(out, static_cast<std::uint32_t>(w == kMaxSide ? 0 : w));
  PutU8(out, static_cast<std::uint32_t>(h == kMaxSide ? 0 : h));
  PutU8(out, 0);
  PutU8(out, 0);
  PutU16(out, static_cast<std::uint32_t>(cursor.hotX));
  PutU16(out, static_cast<std::uint32_t>(cursor.hotY));
  PutU32(out, imageBytes);
  PutU32(out, kDirBytes);
  // The image's height counts the colour rows and the mask rows.
  PutInfoHeader(out, w, 2 * h, 24, colorBytes + maskBytes, 0);
  PutPixels24(out, cursor.color);
  PutMask(out, cursor);
  return out;
}

}  // namespace assets
