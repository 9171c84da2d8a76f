#pragma once
// The form's unit: twips, 1440 to an inch, so 15 to a pixel at 96 dpi.
// Every backend turns them into pixels the same way.
namespace desktop {

constexpr int kTwipsPerInch = 1440;
constexpr int kDefaultDpi = 96;  // a display that says nothing else
constexpr int kLampTwips = 825;  // the side of a lamp picture

// Pixels for a twips position or size at dpi, half a pixel rounded up.
int TwipsToPixels(double twips, double dpi);

// Twips for a pixel count at dpi.
double PixelsToTwips(int pixels, double dpi);

}  // namespace desktop
