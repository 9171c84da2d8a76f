#pragma once
// The lit and the unlit lamp as bitmaps for one DPI: the embedded 96 dpi
// pictures there, drawn at the DPI's own size elsewhere so they stay crisp.
#include <windows.h>

#include "desktop/Picture.h"
#include "desktop/win32/GdiObjects.h"

namespace desktop::win32 {

class LampBitmaps {
 public:
  explicit LampBitmaps(HINSTANCE instance) : instance_(instance) {}

  // Makes both bitmaps for dpi, unless they are made for it already.
  void Prepare(int dpi);
  // The bitmap of a lamp picture, or null for a picture that is no lamp.
  HBITMAP For(desktop::Asset asset) const;
  int size() const { return size_; }

 private:
  HINSTANCE instance_;
  int dpi_ = 0;
  int size_ = 0;
  Bitmap lit_;
  Bitmap unlit_;
};

}  // namespace desktop::win32
