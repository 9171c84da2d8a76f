#pragma once
// Crafted RIFF/WAVE files, byte by byte, for the reader's and the player's
// tests and the fuzzer's checks.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace wave_bytes {

inline std::string Le(std::uint32_t value, int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i) bytes += static_cast<char>(value >> (8 * i) & 0xFF);
  return bytes;
}

// A chunk whose size field says declared, without padding.
inline std::string RawChunk(std::string_view id, std::string_view body, std::uint32_t declared) {
  return std::string(id) + Le(declared, 4) + std::string(body);
}

// A well-formed chunk, padded to an even length.
inline std::string Chunk(std::string_view id, std::string_view body) {
  std::string chunk = RawChunk(id, body, static_cast<std::uint32_t>(body.size()));
  if (body.size() % 2) chunk += '\0';
  return chunk;
}

// The 16 bytes of a plain "fmt " body; blockAlign 0 means the right one.
inline std::string FmtBody(unsigned tag, unsigned channels, unsigned rate, unsigned bits,
                           unsigned blockAlign = 0) {
  if (blockAlign == 0) blockAlign = channels * (bits / 8);
  return Le(tag, 2) + Le(channels, 2) + Le(rate, 4) + Le(rate * blockAlign, 4) + Le(blockAlign, 2) +
         Le(bits, 2);
}

// An extensible "fmt " body (40 bytes) with the sub-format subTag.
inline std::string ExtensibleBody(unsigned subTag, unsigned channels, unsigned rate, unsigned bits,
                                  unsigned validBits) {
  const std::string guidTail("\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71", 14);
  return FmtBody(0xFFFE, channels, rate, bits) + Le(22, 2) + Le(validBits, 2) + Le(0, 4) +
         Le(subTag, 2) + guidTail;
}

inline std::string Riff(std::string_view chunks) {
  return "RIFF" + Le(static_cast<std::uint32_t>(4 + chunks.size()), 4) + "WAVE" +
         std::string(chunks);
}

// Bytes that differ from place to place, so a shifted or partial copy shows.
inline std::string Samples(std::size_t size, unsigned seed = 1) {
  std::string bytes(size, '\0');
  std::uint32_t state = seed * 2654435761u + 1;
  for (char& byte : bytes) {
    state = state * 1664525u + 1013904223u;
    byte = static_cast<char>(state >> 24);
  }
  return bytes;
}

// A plain PCM or float file of the given samples.
inline std::string Wave(unsigned tag, unsigned channels, unsigned rate, unsigned bits,
                        std::string_view samples) {
  return Riff(Chunk("fmt ", FmtBody(tag, channels, rate, bits)) + Chunk("data", samples));
}

}  // namespace wave_bytes
