/*
 * Encodes by looking up each character code in a table and decodes by searching that table for
 * each group of eight digits. Both directions build the table on demand. The length limits differ,
 * so a round trip works up to 4,095 characters, which give 32,760 digits.
 */
#include "codec/modBinary.h"

#include <cstddef>
#include <stdexcept>

namespace modBinary {

std::array<std::string, 256> BinaryTable;

namespace {

// Lengths and positions are 16-bit signed: these are the longest texts whose
// loop counters stay in range.
constexpr std::size_t kMaxTextLength = 32766;
constexpr std::size_t kMaxBitsLength = 32760;

void BuildOnFirstUse() {
  if (BinaryTable[0].empty()) BuildBinaryTable();
}

}  // namespace

void BuildBinaryTable() {
  for (int n = 0; n <= 255; ++n) {
    std::string bits(8, '0');
    for (int digit = 0; digit < 8; ++digit) {
      // Bit 0 lands in the last place: 5 sets positions 7 and 5, giving 00000101.
      if (n & (1 << digit)) bits[7 - digit] = '1';
    }
    BinaryTable[n] = bits;
  }
}

std::string TextToBinary(const std::string& text) {
  BuildOnFirstUse();
  if (text.size() > kMaxTextLength) throw std::overflow_error("TextToBinary: text too long");
  std::string result;
  result.reserve(text.size() * 8);
  // Unsigned, since a negative char would become a huge index and make at() throw.
  for (unsigned char character : text) result += BinaryTable.at(character);
  return result;
}

std::string BinaryToText(const std::string& bits) {
  BuildOnFirstUse();
  if (bits.size() > kMaxBitsLength) throw std::overflow_error("BinaryToText: text too long");
  std::string result;
  for (std::size_t start = 0; start < bits.size(); start += 8) {
    // A last group shorter than eight matches no entry.
    const std::string group = bits.substr(start, 8);
    for (std::size_t code = 0; code < BinaryTable.size(); ++code) {
      if (BinaryTable[code] == group) {
        result += static_cast<char>(code);
        break;
      }
    }
  }
  return result;
}

}  // namespace modBinary
