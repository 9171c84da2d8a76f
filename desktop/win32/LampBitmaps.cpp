/*
 * Supplies the lit and unlit lamp bitmaps at one DPI. Prepare loads them from resources when the
 * size matches the embedded art and otherwise draws them, then For hands out handles that
 * LampBitmaps still owns. Until Prepare has run, For returns null and the size is 0.
 */
#include "desktop/win32/LampBitmaps.h"

#include <cstdint>
#include <cstring>

#include "assets/LampArt.h"
#include "desktop/win32/Geometry.h"
#include "desktop/win32/Resources.h"

namespace desktop::win32 {

namespace {

// A top-down 32-bit DIB section holding the drawn lamp.
Bitmap DrawnLamp(bool lit, int size) {
  const assets::Bitmap art = assets::DrawLamp(lit, size);
  BITMAPINFO info;
  std::memset(&info, 0, sizeof info);
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = art.width;
  info.bmiHeader.biHeight = -art.height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  Bitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
  if (!bitmap || !bits) return Bitmap();
  auto* pixel = static_cast<std::uint32_t*>(bits);
  // 32-bit rows need no padding, so the pixels go in as one run; r=1, g=2, b=3 becomes 0x00010203.
  for (const assets::Rgb& rgb : art.pixels) {
    *pixel++ = static_cast<std::uint32_t>(rgb.b) | static_cast<std::uint32_t>(rgb.g) << 8 |
               static_cast<std::uint32_t>(rgb.r) << 16;
  }
  GdiFlush();
  return bitmap;
}

Bitmap EmbeddedLamp(HINSTANCE instance, int id) {
  return Bitmap(static_cast<HBITMAP>(
      LoadImageA(instance, MAKEINTRESOURCEA(id), IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION)));
}

}  // namespace

void LampBitmaps::Prepare(int dpi) {
  if (dpi == dpi_ && lit_ && unlit_) return;
  const int size = LampPixels(dpi);
  Bitmap lit, unlit;
  if (size == assets::kLampPixels) {
    lit = EmbeddedLamp(instance_, BLC_IDB_LAMP_LIT);
    unlit = EmbeddedLamp(instance_, BLC_IDB_LAMP_UNLIT);
  }
  // Drawn when the DPI wants another size, or when the resources are missing.
  if (!lit) lit = DrawnLamp(true, size);
  if (!unlit) unlit = DrawnLamp(false, size);
  // The old bitmaps are deleted here, so neither may still be selected into a DC: its delete could
  // fail and stay counted. Handles taken from For earlier are stale afterwards.
  lit_ = std::move(lit);
  unlit_ = std::move(unlit);
  dpi_ = dpi;
  size_ = size;
}

HBITMAP LampBitmaps::For(desktop::Asset asset) const {
  switch (asset) {
    case desktop::Asset::LitLamp:
      return lit_.get();
    case desktop::Asset::UnlitLamp:
      return unlit_.get();
    case desktop::Asset::InvisibleCursor:
      return nullptr;
  }
  return nullptr;
}

}  // namespace desktop::win32
