#pragma once
// The lit and the unlit lamp as server-side pixmaps of one size, drawn with
// the assets' lamp art in the target window's own visual.
#include <X11/Xlib.h>

#include "desktop/Picture.h"

namespace desktop::x11 {

class LampPixmaps {
 public:
  LampPixmaps() = default;
  ~LampPixmaps() { Free(); }
  LampPixmaps(const LampPixmaps&) = delete;
  LampPixmaps& operator=(const LampPixmaps&) = delete;

  // Makes both pixmaps at size pixels, unless they are that size already.
  void Prepare(Display* display, Drawable drawable, Visual* visual, int depth, GC gc, int size);
  // The pixmap of a lamp picture, or None for a picture that is no lamp.
  Pixmap For(desktop::Asset asset) const;
  int size() const { return size_; }

 private:
  void Free();

  Display* display_ = nullptr;
  int size_ = 0;
  Pixmap lit_ = None;
  Pixmap unlit_ = None;
};

}  // namespace desktop::x11
