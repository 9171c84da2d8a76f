/*
 * Checks the cursor writer twice over: against bytes spelled out by hand for a tiny cursor, and
 * through the committed invisible cursor, whose fields are read straight from the file. Between
 * the two, cursors spoilt in one respect must be refused with invalid_argument. Small makes the
 * valid cursor that the first two tests start from.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

#include "AssetProbe.h"
#include "assets/AssetFiles.h"
#include "assets/CurFile.h"
#include "assets/LampArt.h"

namespace {

using assets::Cursor;
using assets::EncodeCur;
using assets::Rgb;
using Bytes = std::vector<std::uint8_t>;
using probe::Join;
using probe::Le;

// 3 x 2 with an uneven mask, so bit order and row order show.
Cursor Small() {
  Cursor c;
  c.color.width = 3;
  c.color.height = 2;
  c.color.pixels = {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {10, 11, 12}, {13, 14, 15}, {16, 17, 18}};
  // One entry a pixel, top row first: 1 0 1 above 0 1 1. The hot spot 2,1 is the bottom right
  // pixel, the last valid place, so hotX = 3 is just outside.
  c.andMask = {1, 0, 1, 0, 1, 1};
  c.hotX = 2;
  c.hotY = 1;
  return c;
}

TEST(CurFile, WritesOneImageWithHotSpotColourAndMask) {
  const Bytes got = EncodeCur(Small());
  // The image starts at 22, after 6 bytes of directory and a 16-byte entry. Its 72 bytes are a
  // 40-byte header, two colour rows of 9 bytes padded to 12, and two mask rows of one byte padded
  // to 4.
  const Bytes want = Join({
      {0, 0, 2, 0, 1, 0},                                  // a cursor directory of one image
      {3, 2, 0, 0, 2, 0, 1, 0, 72, 0, 0, 0, 22, 0, 0, 0},  // 3 x 2, hot spot 2,1, 72 bytes at 22
      {40, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0, 1, 0, 24, 0},  // height doubled for the mask
      {0, 0, 0, 0, 32, 0, 0, 0},                           // uncompressed, 32 image bytes
      {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},    // no resolution, no palette
      {12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0},       // colour, bottom row first
      {3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0},                // then the top row
      {0x60, 0, 0, 0},  // mask bottom row: 0 1 1, leftmost pixel in the top bit
      {0xA0, 0, 0, 0},  // top row: 1 0 1
  });
  EXPECT_EQ(got, want);
}

TEST(CurFile, RefusesCursorsItCannotWrite) {
  struct Case {
    const char* why;
    void (*spoil)(Cursor&);
  } cases[] = {
      {"hot spot right of the cursor", [](Cursor& c) { c.hotX = 3; }},
      {"hot spot above the cursor", [](Cursor& c) { c.hotY = -1; }},
      {"mask too short", [](Cursor& c) { c.andMask.pop_back(); }},
      {"pixels too many", [](Cursor& c) { c.color.pixels.push_back({}); }},
      {"wider than 256",
       [](Cursor& c) {
         // Pixels, mask and hot spot are all made to fit the new size, so the width is the sole
         // reason left to refuse it. The directory has one byte for the width, where 0 stands for
         // 256.
         c.color.width = 257;
         c.color.height = 1;
         c.color.pixels.assign(257, Rgb{});
         c.andMask.assign(257, 1);
         c.hotX = c.hotY = 0;
       }},
  };
  for (const Case& c : cases) {
    // A fresh cursor for each case, so one fault does not carry over into the next.
    Cursor cursor = Small();
    c.spoil(cursor);
    EXPECT_THROW(EncodeCur(cursor), std::invalid_argument) << c.why;
  }
}

// Read field by field, without the writer's help.
TEST(CurFile, CommittedInvisibleCursorIsBlackWithAFullMask) {
  const Bytes f = probe::ReadFile(probe::AssetPath(assets::kInvisibleCursorFile));
  // Fatal, because the reads below index into the bytes and a missing file comes back empty. The
  // sum is 3262: directory, header, 32 rows of 96 colour bytes and 32 mask rows of 4.
  ASSERT_EQ(f.size(), 22u + 40u + 32u * 96u + 32u * 4u) << "missing or wrong size";
  EXPECT_EQ(Le(f, 0, 2), 0u);
  EXPECT_EQ(Le(f, 2, 2), 2u) << "type: cursor";
  EXPECT_EQ(Le(f, 4, 2), 1u) << "one image";
  EXPECT_EQ(f[6], 32) << "width";
  EXPECT_EQ(f[7], 32) << "height";
  EXPECT_EQ(Le(f, 10, 2), 4u) << "hot spot x";
  EXPECT_EQ(Le(f, 12, 2), 4u) << "hot spot y";
  EXPECT_EQ(Le(f, 14, 4), f.size() - 22) << "image bytes";
  const std::size_t image = Le(f, 18, 4);
  ASSERT_EQ(image, 22u);
  EXPECT_EQ(Le(f, image, 4), 40u);
  EXPECT_EQ(Le(f, image + 4, 4), 32u);
  EXPECT_EQ(Le(f, image + 8, 4), 64u) << "colour and mask rows";
  EXPECT_EQ(Le(f, image + 14, 2), 24u) << "bits a pixel";
  EXPECT_EQ(Le(f, image + 16, 4), 0u) << "uncompressed";
  const std::size_t colour = image + 40;
  const std::size_t mask = colour + 32 * 96;
  for (std::size_t i = colour; i < mask; ++i) ASSERT_EQ(f[i], 0) << "colour byte " << i - colour;
  // A set mask bit over black leaves the screen as it is, which is what makes the cursor
  // invisible. ASSERT stops at the first wrong byte instead of reporting thousands.
  for (std::size_t i = mask; i < f.size(); ++i) ASSERT_EQ(f[i], 0xFF) << "mask byte " << i - mask;
}

}  // namespace
