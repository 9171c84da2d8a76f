/*
 * Draws the lit and the unlit lamp once per size and keeps them as pixmaps on the X server, so
 * that showing a lamp is a copy within the server. Prepare must run before For has anything to
 * give, and again when the size changes; it frees the old pair first.
 */
#include "desktop/x11/LampPixmaps.h"

#include <X11/Xutil.h>

#include <cstddef>
#include <vector>

#include "assets/LampArt.h"

namespace desktop::x11 {

namespace {

// An 8-bit channel placed in the visual's mask for it.
unsigned long Channel(unsigned value, unsigned long mask) {
  // A mask of 0 has no set bit, and the search below would never find one.
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  int bits = 0;
  while ((mask >> (shift + bits)) & 1) ++bits;
  // With a green mask of 0x07E0, shift is 5 and bits is 6: a value of 200 becomes 200 >> 2 = 50,
  // then 50 << 5 = 0x640.
  const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8)
                                         : static_cast<unsigned long>(value) >> (8 - bits);
  return scaled << shift;
}

Pixmap DrawnLamp(Display* display, Drawable drawable, Visual* visual, int depth, GC gc, bool lit,
                 int size) {
  const assets::Bitmap art = assets::DrawLamp(lit, size);
  XImage* image = XCreateImage(display, visual, static_cast<unsigned>(depth), ZPixmap, 0, nullptr,
                               static_cast<unsigned>(size), static_cast<unsigned>(size), 32, 0);
  if (!image) return None;
  // Xlib works out bytes_per_line, with each row padded to 32 bits, so the buffer is sized from it
  // and not from the width.
  std::vector<char> data(static_cast<std::size_t>(image->bytes_per_line) * size);
  image->data = data.data();
  for (int y = 0; y < size; ++y) {
    for (int x = 0; x < size; ++x) {
      const assets::Rgb& p = art.at(x, y);
      XPutPixel(image, x, y,
                Channel(p.r, visual->red_mask) | Channel(p.g, visual->green_mask) |
                    Channel(p.b, visual->blue_mask));
    }
  }
  const Pixmap pixmap = XCreatePixmap(display, drawable, static_cast<unsigned>(size),
                                      static_cast<unsigned>(size), static_cast<unsigned>(depth));
  XPutImage(display, pixmap, gc, image, 0, 0, 0, 0, static_cast<unsigned>(size),
            static_cast<unsigned>(size));
  image->data = nullptr;  // the vector owns it
  XDestroyImage(image);
  return pixmap;
}

}  // namespace

void LampPixmaps::Prepare(Display* display, Drawable drawable, Visual* visual, int depth, GC gc,
                          int size) {
  // Only the size is compared, so the display, visual and depth must stay the same between calls.
  // A lamp that could not be drawn is None and is tried again.
  if (size == size_ && lit_ != None && unlit_ != None) return;
  Free();
  display_ = display;
  lit_ = DrawnLamp(display, drawable, visual, depth, gc, true, size);
  unlit_ = DrawnLamp(display, drawable, visual, depth, gc, false, size);
  size_ = size;
}

Pixmap LampPixmaps::For(desktop::Asset asset) const {
  switch (asset) {
    case desktop::Asset::LitLamp:
      return lit_;
    case desktop::Asset::UnlitLamp:
      return unlit_;
    // The cursor is no lamp; None makes the painting skip it.
    case desktop::Asset::InvisibleCursor:
      return None;
  }
  return None;
}

void LampPixmaps::Free() {
  if (!display_) return;
  if (lit_ != None) XFreePixmap(display_, lit_);
  if (unlit_ != None) XFreePixmap(display_, unlit_);
  lit_ = unlit_ = None;
  size_ = 0;
}

}  // namespace desktop::x11
