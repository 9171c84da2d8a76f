/*
 * Samples every third pixel of every third row, so the result counts samples, about a ninth of the
 * pixels.
 */
#include "Image.h"

#include <cstdio>

namespace e2e {

int PixelsNot(const Image& shot, const Rgb& colour, std::string* first) {
  int found = 0;
  for (int y = 0; y < shot.height; y += 3) {
    for (int x = 0; x < shot.width; x += 3) {
      const Rgb p = shot.At(x, y);
      if (p == colour) continue;
      // Only the first mismatch, row by row, is described; without one *first keeps its old text.
      if (found++ == 0) {
        char text[64];
        std::snprintf(text, sizeof text, "(%d, %d) is %d,%d,%d", x, y, p.r, p.g, p.b);
        *first = text;
      }
    }
  }
  return found;
}

}  // namespace e2e
