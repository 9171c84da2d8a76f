// Where the form's lamps stand in pixels, and how the window is painted.
#include <vector>

#include "desktop/x11/FormHost.h"
#include "desktop/x11/PanelFit.h"

namespace desktop::x11 {

FormHost::Place FormHost::ImagePlace(const desktop::Image& image) const {
  // The sum in twips, converted once, as the Windows toolkit places it.
  double left = image.Left, top = image.Top;
  if (const desktop::Frame* frame = image.container()) {
    left += frame->Left();
    top += frame->Top();
  }
  return {TwipsToPixels(left, fitDpi_), TwipsToPixels(top, fitDpi_)};
}

Pixmap FormHost::ShownPixmap(const desktop::Image& image) const {
  if (!image.Visible || image.Picture().empty()) return None;
  return lamps_.For(image.Picture().data()->asset());
}

// Works the place out afresh, so it holds even while placesDue_ is still set.
void FormHost::DrawImage(const desktop::Image& image) { DrawImageAt(image, ImagePlace(image)); }

void FormHost::DrawImageAt(const desktop::Image& image, Place place) {
  const Pixmap pixmap = ShownPixmap(image);
  // A lamp with nothing to show is skipped, not erased; only the fill in PaintAll clears old
  // pixels.
  if (!shown_ || pixmap == None) return;
  const auto size = static_cast<unsigned>(lamps_.size());
  XCopyArea(display_, pixmap, Canvas(), gc_, 0, 0, size, size, place.x, place.y);
  sendDue_ = true;
}

void FormHost::PlaceLamps() {
  placesDue_ = false;
  for (Lamp& lamp : images_) lamp.place = ImagePlace(*lamp.image);
}

void FormHost::PaintAll() {
  paintDue_ = false;
  // A hidden form drops the paint; showing it again forces SizeChanged, which sets paintDue_ anew.
  if (!shown_) return;
  sendDue_ = true;
  XFillRectangle(display_, Canvas(), gc_, 0, 0, static_cast<unsigned>(width_),
                 static_cast<unsigned>(height_));
  // The fill has wiped the lamps, so they follow it. This also clears lampsDue_, which Flush tests
  // after paintDue_, so they are not drawn twice.
  DrawLamps();
}

void FormHost::DrawLamps() {
  lampsDue_ = false;
  if (placesDue_) PlaceLamps();
  for (const Lamp& lamp : images_) DrawImageAt(*lamp.image, lamp.place);
}

}  // namespace desktop::x11
