/*
 * Builds a square cursor whose mask keeps the whole screen, with a hot spot inside the bounds that
 * EncodeCur checks.
 */
#include <cstddef>
#include <vector>

#include "assets/LampArt.h"

namespace assets {

Cursor DrawInvisibleCursor() {
  const std::size_t count = static_cast<std::size_t>(kCursorPixels) * kCursorPixels;
  Cursor cursor;
  cursor.color.width = kCursorPixels;
  cursor.color.height = kCursorPixels;
  cursor.color.pixels.assign(count, Rgb{});
  cursor.andMask.assign(count, 1);
  cursor.hotX = 4;
  cursor.hotY = 4;
  return cursor;
}

}  // namespace assets
