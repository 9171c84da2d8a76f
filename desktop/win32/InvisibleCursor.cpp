#include "desktop/win32/InvisibleCursor.h"

#include <vector>

#include "desktop/win32/Resources.h"

namespace desktop::win32 {

namespace {
constexpr int kSide = 32;
constexpr int kHotSpot = 4;
}  // namespace

InvisibleCursor::InvisibleCursor(HINSTANCE instance) {
  cursor_ = static_cast<HCURSOR>(
      LoadImageA(instance, MAKEINTRESOURCEA(BLC_IDC_INVISIBLE), IMAGE_CURSOR, 0, 0, 0));
  if (cursor_) return;
  // AND plane all ones, XOR plane all zeros: the screen stays as it was.
  const std::vector<BYTE> andPlane(kSide * kSide / 8, 0xFF);
  const std::vector<BYTE> xorPlane(kSide * kSide / 8, 0x00);
  cursor_ =
      CreateCursor(instance, kHotSpot, kHotSpot, kSide, kSide, andPlane.data(), xorPlane.data());
}

InvisibleCursor::~InvisibleCursor() {
  if (cursor_) DestroyCursor(cursor_);
}

}  // namespace desktop::win32
