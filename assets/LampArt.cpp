#include "assets/LampArt.h"

#include <cstdint>
#include <stdexcept>

// All geometry is exact integer arithmetic on squared distances, so every
// compiler draws the same bytes. Distances are in lamp units (one pixel of
// the 55-pixel lamp); a pixel's offset from the centre is counted in half
// pixels, which keeps the centre of an odd or even size exact.
namespace assets {
namespace {

using Int = std::int64_t;

// Radii, each given as twice its length in lamp units.
constexpr Int kDisc = 27;            // 13.5: the disc fills pixels 14 to 40
constexpr Int kRimOuter = 29;        // 14.5: a one-pixel dark rim
constexpr Int kGlowPlateau = 35;     // 17.5: full glow for three pixels
constexpr Int kGlowOuter = 55;       // 27.5: the glow ends; corners stay black
constexpr Int kUnlitEdgeStart = 24;  // 12.0: the unlit disc starts to fade

constexpr int kGlowSteps = 7;
constexpr int kGlowBright = 99;
constexpr int kGlowFaint = 41;
constexpr int kRimRed = 75;

// One pixel, seen from the lamp's centre.
class Spot {
 public:
  Spot(int x, int y, int size) : size2_(Int{size} * size) {
    const Int ox = 2 * Int{x} + 1 - size;
    const Int oy = 2 * Int{y} + 1 - size;
    // (2d)^2 * size^2 with d in lamp units: the 55/size scale squared, cleared.
    q_ = (ox * ox + oy * oy) * kLampPixels * kLampPixels;
  }

  // Within the radius num / den half lamp units.
  bool Within(Int num, Int den = 1) const { return q_ * den * den <= num * num * size2_; }

  // Squared distance as a share of the disc's squared radius, times span, rounded.
  Int DiscShare(Int span) const {
    const Int den = kDisc * kDisc * size2_;
    return (span * q_ + den / 2) / den;
  }

  // 1 at the edge start falling linearly in d^2 to 0 at the rim's outer edge, times value.
  Int Faded(Int value) const {
    if (Within(kUnlitEdgeStart)) return value;
    const Int num = value * (kRimOuter * kRimOuter * size2_ - q_);
    const Int den = (kRimOuter * kRimOuter - kUnlitEdgeStart * kUnlitEdgeStart) * size2_;
    return (num + den / 2) / den;
  }

 private:
  Int size2_;
  Int q_ = 0;
};

Rgb Make(Int r, Int g, Int b) {
  return Rgb{static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g),
             static_cast<std::uint8_t>(b)};
}

// The outer edge of glow step k (twice its radius, over kGlowSteps) and its red.
Int GlowBound(int k) { return kGlowPlateau * kGlowSteps + (kGlowOuter - kGlowPlateau) * k; }
Int GlowRed(int k) {
  return kGlowBright - ((kGlowBright - kGlowFaint) * k * 2 + kGlowSteps) / (2 * kGlowSteps);
}

// Steps from the plateau out to the glow's end, each 10/7 lamp units wide.
Rgb Glow(const Spot& spot) {
  if (spot.Within(kGlowPlateau)) return Make(kGlowBright, 0, 0);
  for (int k = 1; k <= kGlowSteps; ++k) {
    if (spot.Within(GlowBound(k), kGlowSteps)) return Make(GlowRed(k), 0, 0);
  }
  return Rgb{};
}

Rgb LitPixel(const Spot& spot) {
  if (spot.Within(kDisc)) {
    const Int pale = 16 + spot.DiscShare(70);
    return Make(255, pale, pale);
  }
  if (spot.Within(kRimOuter)) return Make(kRimRed, 0, 0);
  return Glow(spot);
}

Rgb UnlitPixel(const Spot& spot) {
  if (!spot.Within(kDisc)) return Rgb{};
  return Make(spot.Faded(60 + spot.DiscShare(15)), spot.Faded(3 + spot.DiscShare(3)),
              spot.Faded(2));
}

// span times the squared share num / den of the disc's radius, rounded.
Int Share(Int span, Int num, Int den) {
  return (2 * span * num * num + den * den) / (2 * den * den);
}

// The unlit disc's fade at num / den of its radius, as Spot::Faded has it.
Int FadedAt(Int value, Int num, Int den) {
  const Int twice2 = kDisc * kDisc * num * num;  // (2d)^2 * den^2
  if (twice2 <= kUnlitEdgeStart * kUnlitEdgeStart * den * den) return value;
  const Int scale = (kRimOuter * kRimOuter - kUnlitEdgeStart * kUnlitEdgeStart) * den * den;
  return (2 * value * (kRimOuter * kRimOuter * den * den - twice2) + scale) / (2 * scale);
}

}  // namespace

LampRings DescribeLamp(bool lit) {
  LampRings lamp;
  lamp.discRadius = {kDisc, 2};
  if (lit) {
    for (int k = kGlowSteps; k >= 1; --k) {
      lamp.rings.push_back({{GlowBound(k), 2 * kGlowSteps}, Make(GlowRed(k), 0, 0)});
    }
    lamp.rings.push_back({{kGlowPlateau, 2}, Make(kGlowBright, 0, 0)});
    lamp.rings.push_back({{kRimOuter, 2}, Make(kRimRed, 0, 0)});
    // The paling grows with the squared distance: five stops follow it closely.
    for (Int i = 0; i <= 4; ++i) {
      const Int pale = 16 + Share(70, i, 4);
      lamp.disc.push_back({{i, 4}, Make(255, pale, pale)});
    }
    return lamp;
  }
  // The middle, where the fade starts, and two stops across the fade.
  const Fraction stops[] = {
      {0, 1}, {1, 2}, {kUnlitEdgeStart, kDisc}, {kUnlitEdgeStart + kDisc, 2 * kDisc}, {1, 1}};
  for (const Fraction& at : stops) {
    lamp.disc.push_back({at, Make(FadedAt(60 + Share(15, at.num, at.den), at.num, at.den),
                                  FadedAt(3 + Share(3, at.num, at.den), at.num, at.den),
                                  FadedAt(2, at.num, at.den))});
  }
  return lamp;
}

Bitmap DrawLamp(bool lit, int size) {
  if (size < 1) throw std::invalid_argument("lamp size must be at least 1 pixel");
  Bitmap out;
  out.width = size;
  out.height = size;
  out.pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const Spot spot(x, y, size);
      out.pixels.push_back(lit ? LitPixel(spot) : UnlitPixel(spot));
    }
  }
  return out;
}

}  // namespace assets
