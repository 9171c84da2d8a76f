#pragma once
// Text to bit strings and back: eight base-2 digits per character code,
// most significant first, through one table of 256 ready-made strings.
#include <array>
#include <string>

namespace modBinary {

// Entry n is n in eight binary digits; all empty until first use.
extern std::array<std::string, 256> BinaryTable;

// Fills all 256 entries; the conversions call it when entry 0 is empty.
void BuildBinaryTable();

// Eight characters per character of text. Throws std::overflow_error past
// 32,766 characters.
std::string TextToBinary(const std::string& text);

// One character per 8-character group (starts 1, 9, 17, ...) that equals a
// table entry; other groups add nothing. Throws std::overflow_error past
// 32,760 characters.
std::string BinaryToText(const std::string& bits);

}  // namespace modBinary
