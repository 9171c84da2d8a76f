/*
 * Pins the 24-bit BMP writer to bytes spelled out by hand, then uses its output as raw material
 * for the reader: decoded as it is, turned top-down, or spoilt in one place. The literal bytes
 * matter because a round trip alone would still pass if writer and reader shared the same mistake.
 * Distinct supplies the pictures, and bad input must end in an exception on both sides.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "AssetProbe.h"
#include "assets/BmpFile.h"

namespace {

using assets::Bitmap;
using assets::DecodeBmp;
using assets::EncodeBmp;
using assets::Rgb;
using Bytes = std::vector<std::uint8_t>;
using probe::Join;

// Every pixel a different colour, so a swapped channel, row or column shows.
Bitmap Distinct(int width, int height) {
  Bitmap b;
  b.width = width;
  b.height = height;
  // Pixels go in row by row from the top: in a 3 x 2 picture the last one, x 2 and y 1, is 12,
  // 101, 203.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      b.pixels.push_back(Rgb{static_cast<std::uint8_t>(10 + x), static_cast<std::uint8_t>(100 + y),
                             static_cast<std::uint8_t>(200 + x + y)});
  return b;
}

TEST(BmpFile, WritesHeadersAndBottomUpPaddedRows) {
  const Bytes got = EncodeBmp(Distinct(3, 2));
  const Bytes want = Join({
      {'B', 'M', 78, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0},     // file header: size 54 + 2 rows of 12
      {40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0},   // size, width, height, planes, bits
      {0, 0, 0, 0, 24, 0, 0, 0},                            // uncompressed, image bytes
      {0xC4, 0x0E, 0, 0, 0xC4, 0x0E, 0, 0},                 // 3780 pixels a metre: 96 dpi
      {0, 0, 0, 0, 0, 0, 0, 0},                             // palette counts
      {201, 101, 10, 202, 101, 11, 203, 101, 12, 0, 0, 0},  // bottom row first, blue-green-red
      {200, 100, 10, 201, 100, 11, 202, 100, 12, 0, 0, 0},  // then the top row
  });
  EXPECT_EQ(got, want);
}

TEST(BmpFile, RoundTripsEveryRowPadding) {
  // Three bytes a pixel give rows of 3, 6, 9, 12 and 15 bytes, so the padding to a multiple of
  // four is 1, 2, 3, 0 and 1.
  for (int width = 1; width <= 5; ++width) {
    const Bitmap original = Distinct(width, 3);
    const Bitmap back = DecodeBmp(EncodeBmp(original));
    EXPECT_EQ(back.width, width);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, original.pixels) << "width " << width;
  }
}

TEST(BmpFile, ReadsTopDownFiles) {
  const Bitmap original = Distinct(2, 3);
  const Bytes bytes = EncodeBmp(original);
  // Two pixels take 6 bytes, padded to 8. Row 0 is therefore copied from 54 + 16 = 70, the last
  // row stored.
  const std::size_t stride = 8;
  Bytes topDown = bytes;
  for (std::size_t row = 0; row < 3; ++row)
    std::copy_n(bytes.begin() + static_cast<long>(54 + stride * (2 - row)), stride,
                topDown.begin() + static_cast<long>(54 + stride * row));
  // A negative height marks a top-down file. It sits at byte 22, lowest byte first, so -3 becomes
  // FD FF FF FF.
  const std::int32_t negative = -3;
  for (int i = 0; i < 4; ++i)
    topDown[22 + static_cast<std::size_t>(i)] =
        static_cast<std::uint8_t>(static_cast<std::uint32_t>(negative) >> (8 * i));
  EXPECT_EQ(DecodeBmp(topDown).pixels, original.pixels);
}

TEST(BmpFile, RejectsWhatItCannotRead) {
  const Bytes good = EncodeBmp(Distinct(3, 2));
  // A case overwrites one byte or shortens the file. The two cut-short cases write the 'B' already
  // there, so the length alone is wrong; 0x10 at byte 11 moves the pixel offset from 54 to 4150 in
  // a 78-byte file.
  struct Case {
    const char* why;
    std::size_t at;
    std::uint8_t value;
    std::size_t keep;  // bytes kept from the start
  } cases[] = {
      {"not BM", 0, 'X', good.size()},
      {"32 bits a pixel", 28, 32, good.size()},
      {"compressed", 30, 1, good.size()},
      {"zero width", 18, 0, good.size()},
      {"pixel offset past the end", 11, 0x10, good.size()},
      {"last row cut short", 0, 'B', good.size() - 1},
      {"header cut short", 0, 'B', 40},
  };
  for (const Case& c : cases) {
    Bytes bad(good.begin(), good.begin() + static_cast<long>(c.keep));
    if (c.at < bad.size()) bad[c.at] = c.value;
    EXPECT_THROW(DecodeBmp(bad), std::runtime_error) << c.why;
  }
}

TEST(BmpFile, RefusesPixelsThatDoNotMatchTheSize) {
  Bitmap b = Distinct(3, 2);
  b.pixels.pop_back();
  EXPECT_THROW(EncodeBmp(b), std::invalid_argument);
  EXPECT_THROW(EncodeBmp(Bitmap{}), std::invalid_argument);
}

}  // namespace
