/*
 * Converts between a Bitmap, whose rows run top-down, and the bytes of a 24-bit .bmp file. Writing
 * checks the shape, then appends the file header, the info header and the pixel rows in that
 * order, with sizes worked out beforehand. Reading checks each header field before using it, then
 * turns the rows and the colour order back.
 */
#include "assets/BmpFile.h"

#include <cstddef>
#include <stdexcept>

#include "assets/LittleEndian.h"

namespace assets {
namespace {

constexpr std::uint32_t kFileHeaderBytes = 14;
constexpr std::uint32_t kInfoHeaderBytes = 40;
constexpr std::uint32_t kPixelsPerMetre = 3780;  // 96 dpi
// Keeps the 32-bit size fields from overflowing: 32768 rows of 98304 bytes make 3221225472, still
// below 2^32 with the headers added.
constexpr int kMaxSide = 1 << 15;

void CheckShape(const Bitmap& bitmap) {
  if (bitmap.width < 1 || bitmap.height < 1 || bitmap.width > kMaxSide ||
      bitmap.height > kMaxSide ||
      bitmap.pixels.size() !=
          static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height))
    throw std::invalid_argument("bitmap size and pixels disagree");
}

}  // namespace

std::vector<std::uint8_t> EncodeBmp(const Bitmap& bitmap) {
  CheckShape(bitmap);
  // A 55-pixel row takes 165 bytes, padded to 168, so a 55 x 55 lamp has 9240 image bytes and a
  // file of 9294.
  const auto imageBytes = static_cast<std::uint32_t>(RowStride(bitmap.width, 24) *
                                                     static_cast<std::size_t>(bitmap.height));
  const std::uint32_t offset = kFileHeaderBytes + kInfoHeaderBytes;
  std::vector<std::uint8_t> out;
  out.reserve(offset + imageBytes);
  out.insert(out.end(), {'B', 'M'});
  PutU32(out, offset + imageBytes);
  PutU32(out, 0);
  PutU32(out, offset);
  PutInfoHeader(out, bitmap.width, bitmap.height, 24, imageBytes, kPixelsPerMetre);
  PutPixels24(out, bitmap);
  return out;
}

Bitmap DecodeBmp(const std::vector<std::uint8_t>& bytes) {
  // With 54 bytes present, none of the header reads below can run past the end.
  if (bytes.size() < kFileHeaderBytes + kInfoHeaderBytes || bytes[0] != 'B' || bytes[1] != 'M')
    throw std::runtime_error("not a .bmp file");
  const std::uint32_t offset = GetLe(bytes, 10, 4);
  const std::uint32_t infoBytes = GetLe(bytes, 14, 4);
  const auto width = static_cast<std::int32_t>(GetLe(bytes, 18, 4));
  const auto rawHeight = static_cast<std::int32_t>(GetLe(bytes, 22, 4));
  if (infoBytes < kInfoHeaderBytes || GetLe(bytes, 26, 2) != 1 || GetLe(bytes, 28, 2) != 24 ||
      GetLe(bytes, 30, 4) != 0)
    throw std::runtime_error("only uncompressed 24-bit .bmp files are read");
  if (width < 1 || width > kMaxSide || rawHeight == 0 || rawHeight < -kMaxSide ||
      rawHeight > kMaxSide)
    throw std::runtime_error(".bmp size out of range");

  // A negative height marks rows stored top-down; the range check above also makes negating it
  // harmless.
  const bool bottomUp = rawHeight > 0;
  Bitmap out;
  out.width = width;
  out.height = bottomUp ? rawHeight : -rawHeight;
  const std::size_t stride = RowStride(width, 24);
  // The offset is tested first so the subtraction cannot wrap, and dividing by the stride avoids a
  // product that could overflow. The last row must have its padding too.
  if (offset > bytes.size() ||
      (bytes.size() - offset) / stride < static_cast<std::size_t>(out.height))
    throw std::runtime_error("picture file is truncated");
  out.pixels.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.height));
  for (int row = 0; row < out.height; ++row) {
    // In a bottom-up file of 55 rows, stored row 0 becomes y = 54.
    const int y = bottomUp ? out.height - 1 - row : row;
    const std::uint8_t* p = bytes.data() + offset + stride * static_cast<std::size_t>(row);
    for (int x = 0; x < out.width; ++x, p += 3)
      out.pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(out.width) +
                 static_cast<std::size_t>(x)] = Rgb{p[2], p[1], p[0]};
  }
  return out;
}

}  // namespace assets
