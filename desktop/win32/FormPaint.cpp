// Where the form's controls stand in pixels, and how the window is painted.
#include <algorithm>

#include "desktop/win32/FormHost.h"
#include "desktop/win32/Geometry.h"

namespace desktop::win32 {

RECT FormHost::FrameRect(const desktop::Frame& frame) const {
  const int left = TwipsToPixels(frame.Left(), dpi_);
  const int top = TwipsToPixels(frame.Top(), dpi_);
  return {left, top, TwipsToPixels(frame.Left() + frame.Width, dpi_),
          TwipsToPixels(frame.Top() + frame.Height, dpi_)};
}

RECT FormHost::ImagePlace(const desktop::Image& image) const {
  // The sum in twips, converted once, so a half-twip frame place rounds like the form's own.
  double left = image.Left, top = image.Top;
  if (const desktop::Frame* frame = image.container()) {
    left += frame->Left();
    top += frame->Top();
  }
  const int x = TwipsToPixels(left, dpi_);
  const int y = TwipsToPixels(top, dpi_);
  // Pictures show unstretched: the place is the larger of the control and the lamp.
  const int width = std::max(TwipsToPixels(image.Width, dpi_), lamps_.size());
  const int height = std::max(TwipsToPixels(image.Height, dpi_), lamps_.size());
  return {x, y, x + width, y + height};
}

HBITMAP FormHost::ShownBitmap(const desktop::Image& image) const {
  if (!image.Visible || image.Picture().empty()) return nullptr;
  return lamps_.For(image.Picture().data()->asset());
}

void FormHost::DrawImage(const desktop::Image& image) {
  HBITMAP bitmap = ShownBitmap(image);
  if (!bitmap || !IsWindowVisible(window_)) return;
  HDC dc = GetDC(window_);
  if (!dc) return;
  const RECT place = ImagePlace(image);
  blitDc_.Select(bitmap);
  BitBlt(dc, place.left, place.top, lamps_.size(), lamps_.size(), blitDc_.get(), 0, 0, SRCCOPY);
  blitDc_.Restore();
  ReleaseDC(window_, dc);
}

void FormHost::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  if (!dc) return;
  // Lamps first, then black around them, so a changing lamp never flashes black.
  for (desktop::Control* control : form_.Controls()) {
    auto* image = dynamic_cast<desktop::Image*>(control);
    HBITMAP bitmap = image ? ShownBitmap(*image) : nullptr;
    if (!bitmap) continue;
    const RECT place = ImagePlace(*image);
    const RECT picture{place.left, place.top, place.left + lamps_.size(),
                       place.top + lamps_.size()};
    RECT overlap;
    if (!IntersectRect(&overlap, &picture, &paint.rcPaint)) continue;
    blitDc_.Select(bitmap);
    BitBlt(dc, picture.left, picture.top, lamps_.size(), lamps_.size(), blitDc_.get(), 0, 0,
           SRCCOPY);
    ExcludeClipRect(dc, picture.left, picture.top, picture.right, picture.bottom);
  }
  // Lamp bitmaps are free again for a DPI change to replace.
  blitDc_.Restore();
  FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  // The window's own DC keeps its clipping: the lamps must not stay excluded.
  SelectClipRgn(dc, nullptr);
  EndPaint(window_, &paint);
}

}  // namespace desktop::win32
