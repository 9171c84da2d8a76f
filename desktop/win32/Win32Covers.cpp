/*
 * Implements the cover windows with plain Win32 calls: it lists the monitors, then makes, moves,
 * stacks and destroys one popup per request. The window class is registered with the first cover,
 * and its background brush and cursor do the blacking out and pointer hiding. Failed calls become
 * PlatformError, except in DestroyCover, which is noexcept.
 */
#include "desktop/win32/Win32Covers.h"

#include "desktop/win32/GdiObjects.h"
#include "desktop/win32/Win32Services.h"

namespace desktop::win32 {

namespace {

constexpr char kCoverClass[] = "BinaryLedClockCover";

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  // A monitor that cannot be queried is skipped, and TRUE lets the listing go on with the next
  // one.
  if (!GetMonitorInfoA(monitor, &info)) return TRUE;
  const RECT& r = info.rcMonitor;
  // No exception may cross the system's frames: a failed append stops the listing.
  try {
    reinterpret_cast<std::vector<desktop::Monitor>*>(list)->push_back(
        {{r.left, r.top, r.right, r.bottom}, (info.dwFlags & MONITORINFOF_PRIMARY) != 0});
  } catch (...) {
    return FALSE;
  }
  return TRUE;
}

}  // namespace

std::vector<desktop::Monitor> Win32Covers::ListMonitors() {
  std::vector<desktop::Monitor> monitors;
  // The callback's FALSE also makes this call return zero, so a failed append ends in the same
  // exception instead of a short list.
  if (!EnumDisplayMonitors(nullptr, nullptr, &AddMonitor, reinterpret_cast<LPARAM>(&monitors))) {
    throw desktop::PlatformError("EnumDisplayMonitors failed");
  }
  return monitors;
}

desktop::Handle Win32Covers::MakeCover(const desktop::ScreenRect& rect) {
  if (!registered_) {
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = &Win32Covers::WindowProc;
    windowClass.hInstance = instance_;
    windowClass.hCursor = cursor_;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = kCoverClass;
    // A class that is already registered will do, since another Win32Covers in the process may
    // have made it. registered_ is set only after this check, so a failure is tried again with the
    // next cover.
    if (!RegisterClassExA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      throw desktop::PlatformError("RegisterClassExA failed");
    }
    registered_ = true;
  }
  HWND cover = CreateWindowExA(WS_EX_TOPMOST | WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kCoverClass, "",
                               WS_POPUP, rect.left, rect.top, rect.right - rect.left,
                               rect.bottom - rect.top, nullptr, nullptr, instance_, nullptr);
  if (!cover) throw desktop::PlatformError("CreateWindowExA failed");
  // Covers share the live count with the GDI objects; DestroyCover takes this one back.
  detail::CountCreated();
  ShowWindow(cover, SW_SHOWNOACTIVATE);
  return FromHwnd(cover);
}

void Win32Covers::MoveCover(desktop::Handle cover, const desktop::ScreenRect& rect) {
  // The null insertAfter is ignored under SWP_NOZORDER, so a move keeps the stacking. Sizes are
  // differences: left -1920 and right 0 give a width of 1920.
  if (!SetWindowPos(ToHwnd(cover), nullptr, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, SWP_NOZORDER | SWP_NOACTIVATE)) {
    throw desktop::PlatformError("SetWindowPos failed");
  }
}

void Win32Covers::StackCover(desktop::Handle cover, desktop::Handle insertAfter) {
  if (!SetWindowPos(ToHwnd(cover), ToHwnd(insertAfter), 0, 0, 0, 0,
                    SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER)) {
    throw desktop::PlatformError("SetWindowPos failed");
  }
}

desktop::Handle Win32Covers::WindowAbove(desktop::Handle window) {
  // Hidden windows (a tooltip between showings) cover nothing.
  HWND above = GetWindow(ToHwnd(window), GW_HWNDPREV);
  while (above && !IsWindowVisible(above)) above = GetWindow(above, GW_HWNDPREV);
  return FromHwnd(above);
}

void Win32Covers::DestroyCover(desktop::Handle cover) noexcept {
  // The count drops only if the window was really destroyed. DestroyWindow works only on the
  // thread that created the window.
  if (DestroyWindow(ToHwnd(cover))) detail::CountDeleted();
}

LRESULT CALLBACK Win32Covers::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEACTIVATE:
      // A click would take activation from the form, and the saver would end.
      return MA_NOACTIVATE;
    case WM_SETCURSOR:
      // The cursor is read from the class, so this static procedure needs no pointer to its
      // object. Returning TRUE stops DefWindowProcA from choosing another cursor.
      SetCursor(reinterpret_cast<HCURSOR>(GetClassLongPtrA(window, GCLP_HCURSOR)));
      return TRUE;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace desktop::win32
