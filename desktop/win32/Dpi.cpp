/*
 * Finds a window's DPI by trying the per-window call first, then a device context's horizontal
 * DPI, then kDefaultDpi, so the result is always positive.
 */
#include "desktop/win32/Dpi.h"

#include "desktop/win32/Geometry.h"

namespace desktop::win32 {

namespace {

using GetDpiForWindowFn = UINT(WINAPI*)(HWND);

GetDpiForWindowFn FindGetDpiForWindow() {
  HMODULE user32 = GetModuleHandleA("user32.dll");
  if (!user32) return nullptr;
  // Through void(*)(), the one function type a cast may pass through silently.
  return reinterpret_cast<GetDpiForWindowFn>(
      reinterpret_cast<void (*)()>(GetProcAddress(user32, "GetDpiForWindow")));
}

}  // namespace

int WindowDpi(HWND window) {
  // Looked up once, on the first call; a null result is kept too, and later calls go straight to
  // the device context.
  static const GetDpiForWindowFn getDpiForWindow = FindGetDpiForWindow();
  if (getDpiForWindow && window) {
    const UINT dpi = getDpiForWindow(window);
    if (dpi > 0) return static_cast<int>(dpi);
  }
  // A null window yields the whole screen's context, which must be released with the same null
  // handle.
  HDC screen = GetDC(window);
  const int dpi = screen ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen) ReleaseDC(window, screen);
  return dpi > 0 ? dpi : kDefaultDpi;
}

}  // namespace desktop::win32
