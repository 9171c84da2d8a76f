#include "assets/IconArt.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include "assets/LampArt.h"

// Exact integer arithmetic, as for the lamps: the panel's edge is sampled
// 4 x 4 times a pixel on a grid of eighths of a pixel, and the vector
// picture's numbers are written from fractions.
namespace assets {
namespace {

using Int = std::int64_t;

// The panel on the 64-unit grid: its outer edge, the grey edge's width and
// the corners' radius.
constexpr Int kPanelFrom = 4, kPanelTo = 60, kEdge = 1, kCorner = 8;
constexpr Rgb kEdgeColour{64, 64, 64};
constexpr int kSamples = 4;

// A rounded rectangle in eighths of a pixel.
struct Rounded {
  Int from, to, radius;
  bool Holds(Int x, Int y) const {
    if (x < from || x > to || y < from || y > to) return false;
    const Int dx = x - std::clamp(x, from + radius, to - radius);
    const Int dy = y - std::clamp(y, from + radius, to - radius);
    return dx * dx + dy * dy < radius * radius;
  }
};

// How many of the pixel's samples the shape holds.
int Coverage(const Rounded& shape, int x, int y) {
  int count = 0;
  for (int i = 0; i < kSamples; ++i) {
    for (int j = 0; j < kSamples; ++j) {
      count += shape.Holds(8 * Int{x} + 2 * i + 1, 8 * Int{y} + 2 * j + 1) ? 1 : 0;
    }
  }
  return count;
}

std::uint8_t Mix(std::uint8_t value, int part, int whole) {
  return static_cast<std::uint8_t>((value * part + whole / 2) / whole);
}

// num / den with at most three decimals, rounded half up; den > 0.
std::string Decimal(Int num, Int den) {
  const bool negative = num < 0;
  const Int thousandths = ((negative ? -num : num) * 2000 + den) / (2 * den);
  char text[32];
  std::snprintf(text, sizeof text, "%s%lld.%03lld", negative ? "-" : "",
                static_cast<long long>(thousandths / 1000),
                static_cast<long long>(thousandths % 1000));
  std::string out = text;
  while (out.back() == '0') out.pop_back();
  if (out.back() == '.') out.pop_back();
  return out;
}

std::string Hex(const Rgb& c) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", c.r, c.g, c.b);
  return text;
}

// A lamp's symbol: its discs in grid units about the origin.
std::string LampSymbol(const char* id, bool lit) {
  const LampRings lamp = DescribeLamp(lit);
  // A lamp of 55 pixels fills one pitch of the grid.
  const auto radius = [](const Fraction& r) {
    return Decimal(r.num * kIconLampPitch, r.den * kLampPixels);
  };
  std::string out = std::string("    <radialGradient id=\"") + id + "-disc\">\n";
  for (const LampRings::Stop& stop : lamp.disc) {
    out += "      <stop offset=\"" + Decimal(stop.at.num, stop.at.den) + "\" stop-color=\"" +
           Hex(stop.colour) + "\"/>\n";
  }
  out += "    </radialGradient>\n";
  out += std::string("    <g id=\"") + id + "\">\n";
  for (const LampRings::Ring& ring : lamp.rings) {
    out += "      <circle r=\"" + radius(ring.radius) + "\" fill=\"" + Hex(ring.colour) + "\"/>\n";
  }
  out += "      <circle r=\"" + radius(lamp.discRadius) + "\" fill=\"url(#" + id + "-disc)\"/>\n";
  out += "    </g>\n";
  return out;
}

}  // namespace

RgbaBitmap DrawIcon(int size) {
  if (size < 16 || size % 8 != 0) {
    throw std::invalid_argument("icon size must be a multiple of 8 from 16");
  }
  // Grid units in eighths of a pixel.
  const Int unit8 = size / 8;
  const Rounded outer{kPanelFrom * unit8, kPanelTo * unit8, kCorner * unit8};
  const Rounded inner{(kPanelFrom + kEdge) * unit8, (kPanelTo - kEdge) * unit8,
                      (kCorner - kEdge) * unit8};
  const int whole = kSamples * kSamples;
  RgbaBitmap out;
  out.width = size;
  out.height = size;
  out.pixels.reserve(static_cast<std::size_t>(size) * static_cast<std::size_t>(size));
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const int all = Coverage(outer, x, y);
      Rgba pixel;
      if (all > 0) {
        // The edge's share of what is covered; the rest is the black panel.
        const int edge = all - Coverage(inner, x, y);
        pixel = {Mix(kEdgeColour.r, edge, all), Mix(kEdgeColour.g, edge, all),
                 Mix(kEdgeColour.b, edge, all), Mix(255, all, whole)};
      }
      out.pixels.push_back(pixel);
    }
  }
  // The lamps lie on the black panel, as on the saver's black screen.
  const int lampSize = size * kIconLampPitch / kIconGrid;
  const Bitmap lamps[2] = {DrawLamp(false, lampSize), DrawLamp(true, lampSize)};
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const Bitmap& lamp = lamps[kIconLit[row][column] ? 1 : 0];
      const int left = size * (kIconFirstLamp + column * kIconLampPitch) / kIconGrid;
      const int top = size * (kIconFirstLamp + row * kIconLampPitch) / kIconGrid;
      for (int y = 0; y < lampSize; ++y) {
        for (int x = 0; x < lampSize; ++x) {
          const Rgb& p = lamp.at(x, y);
          out.pixels[static_cast<std::size_t>((top + y) * size + left + x)] = {p.r, p.g, p.b, 255};
        }
      }
    }
  }
  return out;
}

std::string DrawIconSvg() {
  const auto number = [](Int value) { return std::to_string(value); };
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" "
      "width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n"
      "  <title>Binary LED Clock</title>\n"
      "  <defs>\n" +
      LampSymbol("lit", true) + LampSymbol("unlit", false) + "  </defs>\n";
  out += "  <rect x=\"" + number(kPanelFrom) + "\" y=\"" + number(kPanelFrom) + "\" width=\"" +
         number(kPanelTo - kPanelFrom) + "\" height=\"" + number(kPanelTo - kPanelFrom) +
         "\" rx=\"" + number(kCorner) + "\" fill=\"" + Hex(kEdgeColour) + "\"/>\n";
  out += "  <rect x=\"" + number(kPanelFrom + kEdge) + "\" y=\"" + number(kPanelFrom + kEdge) +
         "\" width=\"" + number(kPanelTo - kPanelFrom - 2 * kEdge) + "\" height=\"" +
         number(kPanelTo - kPanelFrom - 2 * kEdge) + "\" rx=\"" + number(kCorner - kEdge) +
         "\" fill=\"#000000\"/>\n";
  for (int row = 0; row < 3; ++row) {
    for (int column = 0; column < 3; ++column) {
      const int half = kIconLampPitch / 2;
      out += std::string("  <use xlink:href=\"#") + (kIconLit[row][column] ? "lit" : "unlit") +
             "\" x=\"" + number(kIconFirstLamp + column * kIconLampPitch + half) + "\" y=\"" +
             number(kIconFirstLamp + row * kIconLampPitch + half) + "\"/>\n";
    }
  }
  out += "</svg>\n";
  return out;
}

}  // namespace assets
