/*
 * Turns the panel's layout in twips into screen pixels and reads the binary clock from a
 * screenshot at those places. The centre of each lamp is computed from the screen size and scale,
 * the pixel there is classed by colour, and the lit lamps of a row become the bits of its number.
 * The same centres are the starting points for measuring discs, and the panel's edges bound the
 * area that may be other than black.
 */
#include "LampPanel.h"

#include <cmath>
#include <cstdio>

namespace e2e {

namespace {

constexpr double kTwipsPerPixel = 15.0;
constexpr double kPanelWidth = 5055 / kTwipsPerPixel;   // 337 px
constexpr double kPanelHeight = 2535 / kTwipsPerPixel;  // 169 px
constexpr double kDiscMiddle = 27.0;  // the disc spans pixels 14 to 40 of a 55 px lamp

// A pixel off the screen reads as -1, which fails both tests, so a walk along a disc stops at the
// screen's edge.
bool InDisc(const Rgb& pixel, Lamp lamp) {
  if (lamp == Lamp::Lit) return pixel.r >= 200;
  return pixel.r >= 30;  // an unlit lamp is a dim disc on black, without a glow
}

}  // namespace

std::string ClockTime::Text() const {
  char text[16];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", hour, minute, second);
  return text;
}

LampPanel::LampPanel(int screenWidth, int screenHeight, double scale)
    : screenWidth_(screenWidth), screenHeight_(screenHeight), scale_(scale) {}

double LampPanel::Width() const { return kPanelWidth * scale_; }
double LampPanel::Height() const { return kPanelHeight * scale_; }
double LampPanel::Left() const { return screenWidth_ / 2.0 - Width() / 2; }
double LampPanel::Top() const { return screenHeight_ / 2.0 - Height() / 2; }

// At scale 1, lamp 0 is 4200 / 15 + 27 = 307 px from the panel's left edge and lamp 5 is 27 px
// from it: the highest bit stands leftmost.
double LampPanel::CentreX(int j) const {
  // A stretched picture keeps its disc in the middle of the larger lamp.
  return Left() + scale_ * ((4200 - 840 * j) / kTwipsPerPixel + kDiscMiddle) + (scale_ - 1) / 2;
}

double LampPanel::CentreY(int row) const {
  return Top() + scale_ * (840 * row / kTwipsPerPixel + kDiscMiddle) + (scale_ - 1) / 2;
}

// The ranges leave a gap on purpose for the caller: a red of 131 to 199, or a pixel off the
// screen, is Unknown rather than forced to one side.
Lamp LampPanel::Classify(const Rgb& p) {
  if (p.r >= 200 && p.g <= 100 && p.b <= 100) return Lamp::Lit;
  if (p.r >= 35 && p.r <= 130 && p.g <= 25 && p.b <= 25) return Lamp::Unlit;
  return Lamp::Unknown;
}

Lamp LampPanel::LampAt(const Image& shot, int row, int j) const {
  return Classify(shot.At(static_cast<int>(std::lround(CentreX(j))),
                          static_cast<int>(std::lround(CentreY(row)))));
}

std::optional<ClockTime> LampPanel::Read(const Image& shot) const {
  int values[3] = {0, 0, 0};
  for (int row = 0; row < 3; ++row) {
    for (int j = 0; j < kRowLamps[row]; ++j) {
      const Lamp lamp = LampAt(shot, row, j);
      if (lamp == Lamp::Unknown) return {};
      // Lamps 0, 1 and 3 lit give 1 + 2 + 8 = 11.
      if (lamp == Lamp::Lit) values[row] |= 1 << j;
    }
  }
  return ClockTime{values[0], values[1], values[2]};
}

std::optional<LampPanel::Disc> LampPanel::Measure(const Image& shot, int row, int j) const {
  const int cx = static_cast<int>(std::lround(CentreX(j)));
  const int cy = static_cast<int>(std::lround(CentreY(row)));
  const Lamp lamp = Classify(shot.At(cx, cy));
  if (lamp == Lamp::Unknown) return {};
  // Bounds each walk, so a screen filled with a matching colour cannot stretch it without end.
  const int reach = static_cast<int>(40 * scale_);
  int left = cx, right = cx, top = cy, bottom = cy;
  while (cx - left < reach && InDisc(shot.At(left - 1, cy), lamp)) --left;
  while (right - cx < reach && InDisc(shot.At(right + 1, cy), lamp)) ++right;
  while (cy - top < reach && InDisc(shot.At(cx, top - 1), lamp)) --top;
  while (bottom - cy < reach && InDisc(shot.At(cx, bottom + 1), lamp)) ++bottom;
  // Both ends are inside the disc, hence the + 1: pixels 14 to 40 give middle 27 and width 27.
  return Disc{(left + right) / 2.0, (top + bottom) / 2.0, double(right - left + 1),
              double(bottom - top + 1)};
}

int LampPanel::LitPixelsOutside(const Image& shot, int step, std::string* firstFound) const {
  const double margin = 2;  // rounding of half-twip positions
  int found = 0;
  for (int y = 0; y < shot.height; y += step) {
    for (int x = 0; x < shot.width; x += step) {
      const bool inPanel = x >= Left() - margin && x < Left() + Width() + margin &&
                           y >= Top() - margin && y < Top() + Height() + margin;
      if (inPanel) continue;
      const Rgb p = shot.At(x, y);
      if (p == Rgb{0, 0, 0}) continue;
      // Just the first stray pixel is described; the later ones are counted.
      if (found++ == 0 && firstFound) {
        char text[64];
        std::snprintf(text, sizeof text, "(%d, %d) is %d,%d,%d", x, y, p.r, p.g, p.b);
        *firstFound = text;
      }
    }
  }
  return found;
}

}  // namespace e2e
