#pragma once
// Little-endian fields and pixel rows shared by the Windows picture formats.
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "assets/LampArt.h"

namespace assets {

inline void PutU8(std::vector<std::uint8_t>& out, std::uint32_t v) {
  out.push_back(static_cast<std::uint8_t>(v & 0xFF));
}
inline void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutU8(out, v);
  PutU8(out, v >> 8);
}
inline void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  PutU16(out, v);
  PutU16(out, v >> 16);
}

// Reads fields at an offset; throws std::runtime_error past the end.
inline std::uint32_t GetLe(const std::vector<std::uint8_t>& in, std::size_t at, int bytes) {
  if (at > in.size() || in.size() - at < static_cast<std::size_t>(bytes))
    throw std::runtime_error("picture file is truncated");
  std::uint32_t v = 0;
  for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | in[at + static_cast<std::size_t>(i)];
  return v;
}

// Bytes of one row padded to a multiple of four.
inline std::size_t RowStride(int width, int bitsPerPixel) {
  return (static_cast<std::size_t>(width) * static_cast<std::size_t>(bitsPerPixel) + 31) / 32 * 4;
}

// A 40-byte BITMAPINFOHEADER for an uncompressed picture.
inline void PutInfoHeader(std::vector<std::uint8_t>& out, int width, int height, int bitsPerPixel,
                          std::uint32_t imageBytes, std::uint32_t pixelsPerMetre) {
  PutU32(out, 40);
  PutU32(out, static_cast<std::uint32_t>(width));
  PutU32(out, static_cast<std::uint32_t>(height));
  PutU16(out, 1);
  PutU16(out, static_cast<std::uint32_t>(bitsPerPixel));
  PutU32(out, 0);  // BI_RGB
  PutU32(out, imageBytes);
  PutU32(out, pixelsPerMetre);
  PutU32(out, pixelsPerMetre);
  PutU32(out, 0);
  PutU32(out, 0);
}

// Rows bottom-up, blue-green-red, each padded with zeros.
inline void PutPixels24(std::vector<std::uint8_t>& out, const Bitmap& bitmap) {
  const std::size_t pad = RowStride(bitmap.width, 24) - static_cast<std::size_t>(bitmap.width) * 3;
  for (int y = bitmap.height - 1; y >= 0; --y) {
    for (int x = 0; x < bitmap.width; ++x) {
      const Rgb& p = bitmap.at(x, y);
      out.insert(out.end(), {p.b, p.g, p.r});
    }
    out.insert(out.end(), pad, 0);
  }
}

}  // namespace assets
