/*
 * Checks the conversion between text and strings of binary digits, eight per character, in both
 * directions. Both functions work from one shared table of 256 entries, filled by the first
 * conversion, so the last test, which alters that table, must leave it whole for tests that run
 * after it.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstddef>
#include <stdexcept>
#include <string>

#include "codec/modBinary.h"

namespace {

using modBinary::BinaryToText;
using modBinary::TextToBinary;

// Built by count, so code 0 gives a string of one character and not an empty one.
std::string Char(int code) { return std::string(1, static_cast<char>(code)); }

TEST(Codec, EncodesEachCharacterAsEightDigits) {
  struct Case {
    std::string text;
    std::string bits;
  } cases[] = {
      {"", ""},
      {Char(0), "00000000"},
      {Char(1), "00000001"},
      {Char(23), "00010111"},
      {Char(59), "00111011"},
      {Char(255), "11111111"},
      {"AB", "0100000101000010"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TextToBinary(c.text), c.bits) << "text of " << c.text.size() << " characters";
  }
}

// Groups start at every eighth position whatever came before. Without its first digit, "AB" in
// bits reads as 10000010, which is 130, and the seven digits left over are dropped.
TEST(Codec, DecodesFixedGroupsAndDropsTheOnesThatMatchNoEntry) {
  struct Case {
    const char* why;
    std::string bits;
    std::string text;
  } cases[] = {
      {"empty", "", ""},
      {"a zero code is a character", "00000000", Char(0)},
      {"two groups", "0100000101000010", "AB"},
      {"short last group dropped", "01000001010", "A"},
      {"bad first group, second still read",
       "0100x0010100001"
       "0",
       "B"},
      {"no realignment after a missing first digit", "100000101000010", Char(130)},
      {"a group of nine is eight plus one", "010000011", "A"},
      {"blanks are not digits", "0100 001", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(BinaryToText(c.bits), c.text) << c.why;
}

TEST(Codec, EveryByteRoundTrips) {
  std::string all;
  for (int code = 0; code < 256; ++code) all += Char(code);
  const std::string bits = TextToBinary(all);
  ASSERT_EQ(bits.size(), 256u * 8);
  EXPECT_EQ(BinaryToText(bits), all);
}

// The longest input each way, and one more character.
TEST(Codec, LengthLimits) {
  // All ones make each group 11111111, a valid entry, so 32760 digits give 4095 characters. One
  // digit more throws, although a short last group is otherwise just dropped.
  const struct {
    const char* what;
    std::string (*convert)(const std::string&);
    std::string input;
    std::size_t length;  // 0: too long, throws
  } cases[] = {
      {"text of 32766", TextToBinary, std::string(32766, 'a'), 32766u * 8},
      {"text of 32767", TextToBinary, std::string(32767, 'a'), 0},
      {"bits of 32760", BinaryToText, std::string(32760, '1'), 32760u / 8},
      {"bits of 32761", BinaryToText, std::string(32761, '1'), 0},
  };
  for (const auto& c : cases) {
    if (c.length == 0) {
      EXPECT_THROW(c.convert(c.input), std::overflow_error) << c.what;
    } else {
      EXPECT_EQ(c.convert(c.input).size(), c.length) << c.what;
    }
  }
}

TEST(Codec, TableIsBuiltOnceOnFirstUse) {
  TextToBinary("");
  ASSERT_EQ(modBinary::BinaryTable[0], "00000000");
  EXPECT_EQ(modBinary::BinaryTable[255], "11111111");

  // A filled table is not built again: a marked entry survives further calls.
  const std::string saved = modBinary::BinaryTable[5];
  // Neither call below uses entry 5, so the marker can only vanish through a rebuild.
  modBinary::BinaryTable[5] = "marked";
  TextToBinary("x");
  BinaryToText("0");
  EXPECT_EQ(modBinary::BinaryTable[5], "marked");

  // An emptied entry 0 is what makes a conversion build it anew.
  modBinary::BinaryTable[0].clear();
  BinaryToText("");
  EXPECT_EQ(modBinary::BinaryTable[0], "00000000");
  // The rebuild covers the whole table, which also removes the marker.
  EXPECT_EQ(modBinary::BinaryTable[5], saved);
}

}  // namespace
