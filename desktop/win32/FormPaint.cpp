// Where the form's controls stand in pixels, and how the window is painted.
#include "desktop/win32/FormHost.h"
#include "desktop/win32/Geometry.h"

namespace desktop::win32 {

RECT FormHost::FrameRect(const desktop::Frame& frame) const {
  const int left = TwipsToPixels(frame.Left(), dpi_);
  const int top = TwipsToPixels(frame.Top(), dpi_);
  return {left, top, TwipsToPixels(frame.Left() + frame.Width, dpi_),
          TwipsToPixels(frame.Top() + frame.Height, dpi_)};
}

bool FormHost::ImageRect(const desktop::Image& image, RECT& rect) const {
  if (!image.Visible || image.Picture().empty()) return false;
  if (!lamps_.For(image.Picture().data()->asset())) return false;
  // The sum in twips, converted once, so a half-twip frame place rounds like the form's own.
  double left = image.Left, top = image.Top;
  if (const desktop::Frame* frame = image.container()) {
    left += frame->Left();
    top += frame->Top();
  }
  const int x = TwipsToPixels(left, dpi_);
  const int y = TwipsToPixels(top, dpi_);
  rect = {x, y, x + lamps_.size(), y + lamps_.size()};
  return true;
}

void FormHost::Paint() {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window_, &paint);
  if (!dc) return;
  // Lamps first, then black around them, so a changing lamp never flashes black.
  for (desktop::Control* control : form_.Controls()) {
    auto* image = dynamic_cast<desktop::Image*>(control);
    RECT place, overlap;
    if (!image || !ImageRect(*image, place)) continue;
    if (!IntersectRect(&overlap, &place, &paint.rcPaint)) continue;
    blitDc_.Select(lamps_.For(image->Picture().data()->asset()));
    BitBlt(dc, place.left, place.top, place.right - place.left, place.bottom - place.top,
           blitDc_.get(), 0, 0, SRCCOPY);
    ExcludeClipRect(dc, place.left, place.top, place.right, place.bottom);
  }
  // Lamp bitmaps are free again for a DPI change to replace.
  blitDc_.Restore();
  FillRect(dc, &paint.rcPaint, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  EndPaint(window_, &paint);
}

}  // namespace desktop::win32
