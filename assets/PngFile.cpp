/*
 * Turns an RGBA bitmap into the bytes of a PNG file, with its own compressor and checksums.
 * EncodePng checks the bitmap, has each row filtered so that its bytes become small and
 * repetitive, compresses the result with Deflate and wraps it in chunks. Deflate looks for earlier
 * copies of the coming bytes and writes literals and matches through a BitWriter in one block of
 * fixed codes. No state outlives a call except the constant CRC table.
 */
#include "assets/PngFile.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <stdexcept>

namespace assets {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The farthest distance the tables below can express: the last base, 24577, plus 13 extra bits
// reaches 32768.
constexpr std::size_t kWindow = 32768;
constexpr std::size_t kMinMatch = 3, kMaxMatch = 258;
// Caps the candidates compared at one position, so input with many equal hashes cannot make the
// search quadratic; a higher cap costs time and may find longer matches.
constexpr int kChainTries = 128;
constexpr int kHashBits = 15;

// Bits packed from the least significant end, as deflate reads them.
class BitWriter {
 public:
  explicit BitWriter(Bytes& out) : out_(out) {}
  void Put(std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) PutBit((value >> i) & 1);
  }
  // A Huffman code goes most significant bit first.
  void PutCode(std::uint32_t code, int length) {
    for (int i = length - 1; i >= 0; --i) PutBit((code >> i) & 1);
  }
  // Pads a partly filled byte with zero bits and writes it; on a byte boundary it adds nothing.
  // PutBit also calls it for each full byte.
  void Finish() {
    if (used_ > 0) out_.push_back(static_cast<std::uint8_t>(byte_));
    byte_ = 0;
    used_ = 0;
  }

 private:
  void PutBit(std::uint32_t bit) {
    byte_ |= bit << used_;
    if (++used_ == 8) Finish();
  }
  // Shared with the caller, who may append to it directly only after Finish, or the pending bits
  // would land behind those bytes.
  Bytes& out_;
  std::uint32_t byte_ = 0;
  int used_ = 0;
};

// The fixed literal/length code of RFC 1951, 3.2.6.
void PutSymbol(BitWriter& bits, int symbol) {
  if (symbol < 144) {
    bits.PutCode(0x30 + static_cast<std::uint32_t>(symbol), 8);
  } else if (symbol < 256) {
    bits.PutCode(0x190 + static_cast<std::uint32_t>(symbol - 144), 9);
  } else if (symbol < 280) {
    bits.PutCode(static_cast<std::uint32_t>(symbol - 256), 7);
  } else {
    bits.PutCode(0xC0 + static_cast<std::uint32_t>(symbol - 280), 8);
  }
}

constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,   7,   8,   9,   10,  11, 13,
                                             15, 17, 19, 23,  27,  31,  35,  43,  51, 59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase = {
    1,   2,   3,   4,   5,   7,    9,    13,   17,   25,   33,   49,   65,    97,    129,
    193, 257, 385, 513, 769, 1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0,  0,  1,  1,  2,  2,  3,  3,
                                                4, 4, 5,  5,  6,  6,  7,  7,  8,  8,
                                                9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

// Takes a length of 3 to 258 and a distance of 1 to 32768; smaller values would run the scans
// below index 0. Length 20 picks base 19 at index 12, so symbol 269 and 1 in two extra bits;
// distance 100 picks base 97 at index 13 and 3 in five extra bits.
void PutMatch(BitWriter& bits, int length, int distance) {
  // Scanning from the top gives length 258 its own code without extra bits, although base 227 with
  // five bits could reach it too.
  int code = 28;
  while (kLengthBase[static_cast<std::size_t>(code)] > length) --code;
  PutSymbol(bits, 257 + code);
  bits.Put(static_cast<std::uint32_t>(length - kLengthBase[static_cast<std::size_t>(code)]),
           kLengthExtra[static_cast<std::size_t>(code)]);
  int dcode = 29;
  while (kDistanceBase[static_cast<std::size_t>(dcode)] > distance) --dcode;
  bits.PutCode(static_cast<std::uint32_t>(dcode), 5);
  bits.Put(static_cast<std::uint32_t>(distance - kDistanceBase[static_cast<std::size_t>(dcode)]),
           kDistanceExtra[static_cast<std::size_t>(dcode)]);
}

// Reads three bytes, so the caller must make sure that at + 3 stays within the input. Collisions
// do no harm, as Deflate compares the real bytes.
std::uint32_t Hash3(const Bytes& in, std::size_t at) {
  const std::uint32_t v = static_cast<std::uint32_t>(in[at]) << 16 |
                          static_cast<std::uint32_t>(in[at + 1]) << 8 | in[at + 2];
  return (v * 2654435761u) >> (32 - kHashBits);
}

std::uint32_t Adler32(const Bytes& in) {
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : in) {
    // Reducing at every step keeps both sums below 65521, so neither overflows and each fits its
    // 16-bit half.
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  return b << 16 | a;
}

std::uint32_t Crc32(const Bytes& in, std::size_t from) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = from; i < in.size(); ++i) c = table[(c ^ in[i]) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void PutBe32(Bytes& out, std::uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void PutChunk(Bytes& out, const char type[5], const Bytes& data) {
  PutBe32(out, static_cast<std::uint32_t>(data.size()));
  // The checksum covers the type and the data but not the length, so it starts here.
  const std::size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  PutBe32(out, Crc32(out, start));
}

int Paeth(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  // The order of the tests settles ties as left, above, above left; a decoder repeats the same
  // choice, so it must not change.
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

// Each row with the filter whose bytes, read as signed, sum smallest (the
// usual rule); ties go to the lower filter type.
Bytes FilteredRows(const RgbaBitmap& bitmap) {
  const std::size_t stride = static_cast<std::size_t>(bitmap.width) * 4;
  Bytes raw;
  raw.reserve(stride * static_cast<std::size_t>(bitmap.height));
  for (const Rgba& p : bitmap.pixels) raw.insert(raw.end(), {p.r, p.g, p.b, p.a});
  Bytes out;
  Bytes candidate(stride);
  for (int y = 0; y < bitmap.height; ++y) {
    // Predictions use the unfiltered bytes, which is why raw is kept whole and the filtered rows
    // go to out.
    const std::uint8_t* row = &raw[static_cast<std::size_t>(y) * stride];
    const std::uint8_t* above = y > 0 ? row - stride : nullptr;
    Bytes best;
    long bestSum = -1;
    for (int type = 0; type <= 4; ++type) {
      long sum = 0;
      for (std::size_t i = 0; i < stride; ++i) {
        // Four bytes back is the same channel of the pixel to the left; neighbours outside the
        // picture count as 0.
        const int a = i >= 4 ? row[i - 4] : 0;
        const int b = above ? above[i] : 0;
        const int c = (above && i >= 4) ? above[i - 4] : 0;
        const int predicted = type == 0   ? 0
                              : type == 1 ? a
                              : type == 2 ? b
                              : type == 3 ? (a + b) / 2
                                          : Paeth(a, b, c);
        // The difference wraps modulo 256 and is undone by the same wrap: 5 predicted as 10 gives
        // 251, which counts as 5 in the sum.
        candidate[i] = static_cast<std::uint8_t>(row[i] - predicted);
        sum += candidate[i] < 128 ? candidate[i] : 256 - candidate[i];
      }
      if (bestSum < 0 || sum < bestSum) {
        bestSum = sum;
        // The filter type leads the row, so each row takes stride + 1 bytes in the output.
        best.assign(1, static_cast<std::uint8_t>(type));
        best.insert(best.end(), candidate.begin(), candidate.end());
      }
    }
    out.insert(out.end(), best.begin(), best.end());
  }
  return out;
}

}  // namespace

Bytes Deflate(const Bytes& in) {
  Bytes out = {0x78, 0x01};  // deflate, 32 KiB window, no dictionary
  BitWriter bits(out);
  bits.Put(1, 1);  // the final block
  bits.Put(1, 2);  // fixed codes
  // head holds the latest position for each hash and previous links each position to the one
  // before it with the same hash; -1 ends a chain.
  std::vector<long> head(std::size_t{1} << kHashBits, -1);
  std::vector<long> previous(in.size(), -1);
  const auto insert = [&](std::size_t at) {
    // The last two positions have no three bytes to hash.
    if (at + kMinMatch > in.size()) return;
    const std::uint32_t h = Hash3(in, at);
    previous[at] = head[h];
    head[h] = static_cast<long>(at);
  };
  std::size_t at = 0;
  while (at < in.size()) {
    std::size_t bestLength = 0, bestDistance = 0;
    if (at + kMinMatch <= in.size()) {
      long candidate = head[Hash3(in, at)];
      const std::size_t most = std::min(kMaxMatch, in.size() - at);
      for (int tries = 0; candidate >= 0 && tries < kChainTries; ++tries) {
        const std::size_t from = static_cast<std::size_t>(candidate);
        // Chains run from near to far, so every later candidate would be out of reach as well.
        if (at - from > kWindow) break;
        // The copy may run past at into the bytes it produces itself: ten equal bytes become one
        // literal and a match of length 9 at distance 1.
        std::size_t length = 0;
        while (length < most && in[from + length] == in[at + length]) ++length;
        // Only a strictly longer match wins, so equal lengths keep the nearer one, whose distance
        // never needs more extra bits.
        if (length > bestLength) {
          bestLength = length;
          bestDistance = at - from;
          if (length == most) break;
        }
        candidate = previous[from];
      }
    }
    if (bestLength >= kMinMatch) {
      PutMatch(bits, static_cast<int>(bestLength), static_cast<int>(bestDistance));
      // Positions inside the match are entered too, so later matches can start there. Entering
      // them after the search keeps a position from matching itself.
      for (std::size_t i = 0; i < bestLength; ++i) insert(at + i);
      at += bestLength;
    } else {
      PutSymbol(bits, in[at]);
      insert(at);
      ++at;
    }
  }
  PutSymbol(bits, 256);  // end of block
  bits.Finish();
  // The checksum is of the uncompressed input and needs the byte boundary that Finish has just
  // made.
  PutBe32(out, Adler32(in));
  return out;
}

Bytes EncodePng(const RgbaBitmap& bitmap) {
  // FilteredRows relies on this check: it takes width x height pixels for granted when it points
  // into its rows.
  if (bitmap.width < 1 || bitmap.height < 1 ||
      bitmap.pixels.size() !=
          static_cast<std::size_t>(bitmap.width) * static_cast<std::size_t>(bitmap.height)) {
    throw std::invalid_argument("bitmap size and pixels disagree");
  }
  Bytes out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  Bytes header;
  PutBe32(header, static_cast<std::uint32_t>(bitmap.width));
  PutBe32(header, static_cast<std::uint32_t>(bitmap.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, filters, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", Deflate(FilteredRows(bitmap)));
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace assets
