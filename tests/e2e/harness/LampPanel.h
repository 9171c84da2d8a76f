#pragma once
// Where the 17 lamps of the clock face stand on a screen and what they show:
// a 5055 x 2535 twip panel centred on the screen, lamps 825 twips square on an
// 840 twip pitch, lamp j of a row with its left edge at 4200 - 840 j twips.
#include <optional>
#include <string>

#include "Image.h"

namespace e2e {

enum class Lamp { Lit, Unlit, Unknown };

struct ClockTime {
  int hour = 0, minute = 0, second = 0;
  int SecondsOfDay() const { return hour * 3600 + minute * 60 + second; }
  std::string Text() const;
};

constexpr int kRowLamps[3] = {5, 6, 6};  // hour, minute, second

class LampPanel {
 public:
  // scale: screen pixels per 96-dpi pixel (dpi / 96).
  LampPanel(int screenWidth, int screenHeight, double scale);

  double Left() const;
  double Top() const;
  double Width() const;
  double Height() const;
  // The expected centre of lamp j (bit j) of row 0 (hour), 1 (minute) or 2 (second).
  double CentreX(int j) const;
  double CentreY(int row) const;

  static Lamp Classify(const Rgb& pixel);
  Lamp LampAt(const Image& shot, int row, int j) const;
  // The time the lamps read, when every lamp is plainly lit or unlit.
  std::optional<ClockTime> Read(const Image& shot) const;

  // The measured middle and width of a lamp's disc along the row and the column
  // through its expected centre.
  struct Disc {
    double x = 0, y = 0, width = 0, height = 0;
  };
  std::optional<Disc> Measure(const Image& shot, int row, int j) const;

  // Pixels that are not black outside the panel, sampled on a grid.
  int LitPixelsOutside(const Image& shot, int step, std::string* firstFound) const;

 private:
  int screenWidth_, screenHeight_;
  double scale_;
};

}  // namespace e2e
