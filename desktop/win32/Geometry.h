#pragma once
// Twips to pixels at a window's DPI, without any Windows header.
namespace desktop::win32 {

constexpr int kTwipsPerInch = 1440;
constexpr int kDefaultDpi = 96;
constexpr int kLampTwips = 825;

// Pixels for a twips position or size at dpi, half a pixel rounded up.
int TwipsToPixels(double twips, int dpi);

// Twips for a pixel count at dpi.
double PixelsToTwips(int pixels, int dpi);

// The side of a lamp picture in pixels at dpi (55 at 96 dpi).
inline int LampPixels(int dpi) { return TwipsToPixels(kLampTwips, dpi); }

}  // namespace desktop::win32
