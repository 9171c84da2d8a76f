// The codec on any bytes: the round trip, the decoding rule, and the length
// limits, against rules worked out here digit by digit.
//
// Input: one selector byte, then the payload. The selector 0xFF builds texts
// around the two length limits from the payload (rarely, as they are long);
// any other runs the round trip and the decoding rule on the payload as it is.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "codec/modBinary.h"

namespace {

constexpr std::size_t kMaxText = 32766;  // longest text TextToBinary takes
constexpr std::size_t kMaxBits = 32760;  // longest text BinaryToText takes

void Check(bool ok, const char* rule, std::size_t length) {
  if (ok) return;
  std::fprintf(stderr, "codec_fuzzer: broken rule: %s (input of %zu characters)\n", rule, length);
  std::abort();
}

// The eight base-2 digits of a code, most significant first.
std::string Digits(unsigned char code) {
  std::string digits;
  for (int bit = 7; bit >= 0; --bit) digits += (code >> bit & 1) ? '1' : '0';
  return digits;
}

// Groups start every 8 characters; a full group of 0 and 1 gives its code,
// any other group gives nothing.
std::string Decode(const std::string& bits) {
  std::string text;
  for (std::size_t start = 0; start + 8 <= bits.size(); start += 8) {
    unsigned code = 0;
    bool digits = true;
    for (std::size_t i = start; i < start + 8 && digits; ++i) {
      digits = bits[i] == '0' || bits[i] == '1';
      code = code * 2 + (bits[i] == '1' ? 1 : 0);
    }
    if (digits) text += static_cast<char>(code);
  }
  return text;
}

// Mostly digits, so that full groups are common: odd bytes give "1", even ones
// "0", and the top 32 byte values stay as they are.
std::string Binaryish(const std::string& payload) {
  std::string bits;
  for (char c : payload) {
    const auto byte = static_cast<unsigned char>(c);
    bits += byte >= 0xE0 ? c : (byte & 1 ? '1' : '0');
  }
  return bits;
}

template <class Call>
bool Overflows(Call&& call) {
  try {
    call();
  } catch (const std::overflow_error&) {
    return true;
  }
  return false;
}

void RoundTrip(const std::string& text) {
  const std::string bits = modBinary::TextToBinary(text);
  Check(bits.size() == 8 * text.size(), "eight digits per character", text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    Check(bits.compare(8 * i, 8, Digits(static_cast<unsigned char>(text[i]))) == 0,
          "each group is its character's code", text.size());
  }
  if (bits.size() <= kMaxBits) {
    Check(modBinary::BinaryToText(bits) == text, "decoding gives the text back", text.size());
  }
}

void Decoding(const std::string& bits) {
  const std::string text = modBinary::BinaryToText(bits);
  Check(text.size() <= bits.size() / 8, "at most one character per 8", bits.size());
  Check(text == Decode(bits), "full groups of 0 and 1 decode, the rest add nothing", bits.size());
}

std::string Repeat(const std::string& payload, std::size_t length) {
  const std::string unit = payload.empty() ? std::string("x") : payload;
  std::string text;
  text.reserve(length);
  while (text.size() < length) text += unit;
  text.resize(length);
  return text;
}

// Lengths from 31 below a limit to 32 above it, picked by two payload bytes.
void Limits(const std::string& payload) {
  const auto pick = [&](std::size_t i) {
    return i < payload.size() ? static_cast<unsigned char>(payload[i]) % 64 : 0u;
  };
  const std::string rest = payload.size() > 2 ? payload.substr(2) : std::string();

  const std::string text = Repeat(rest, kMaxText - 31 + pick(0));
  if (text.size() <= kMaxText) {
    Check(modBinary::TextToBinary(text).size() == 8 * text.size(), "encodes up to the limit",
          text.size());
  } else {
    Check(Overflows([&] { modBinary::TextToBinary(text); }), "overflows past the limit",
          text.size());
  }

  // Zero groups match the table's first entry, which keeps the long decode
  // cheap; the payload's digits end the text so the last groups vary.
  std::string bits(kMaxBits - 31 + pick(1), '0');
  const std::string tail = Binaryish(rest).substr(0, bits.size());
  bits.replace(bits.size() - tail.size(), tail.size(), tail);
  if (bits.size() <= kMaxBits) {
    Check(modBinary::BinaryToText(bits) == Decode(bits), "decodes up to the limit", bits.size());
  } else {
    Check(Overflows([&] { modBinary::BinaryToText(bits); }), "overflows past the limit",
          bits.size());
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) {
    Check(modBinary::TextToBinary("").empty() && modBinary::BinaryToText("").empty(),
          "the empty text gives the empty text", 0);
    return 0;
  }
  const std::string payload(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (data[0] == 0xFF) {
    Limits(payload);
  } else {
    RoundTrip(payload);
    Decoding(payload);
    Decoding(Binaryish(payload));
  }
  return 0;
}
