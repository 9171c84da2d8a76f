// Reports what a program started under this prefix sees: its command line,
// the system DPI, the DPI a per-monitor aware window of its own is given, and
// the monitors, one "monitor=" line each.
#include <windows.h>

#include <cstdio>

namespace {

BOOL CALLBACK PrintMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoA(monitor, &info)) return TRUE;
  const RECT& r = info.rcMonitor;
  std::printf("monitor=%ld,%ld,%ld,%ld%s\n", r.left, r.top, r.right, r.bottom,
              (info.dwFlags & MONITORINFOF_PRIMARY) ? " primary" : "");
  return TRUE;
}

}  // namespace

int main() {
  using SetAwareness = BOOL(WINAPI*)(HANDLE);
  using GetDpi = UINT(WINAPI*)();
  using GetWindowDpi = UINT(WINAPI*)(HWND);
  HMODULE user32 = LoadLibraryA("user32.dll");
  // Resolved at run time: older import libraries lack these.
  auto setAwareness = reinterpret_cast<SetAwareness>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
  auto getDpi =
      reinterpret_cast<GetDpi>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForSystem")));
  auto getWindowDpi = reinterpret_cast<GetWindowDpi>(
      reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForWindow")));
  if (setAwareness) setAwareness(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)));
  // Never shown: a window on the primary monitor, for the DPI it is given.
  HWND window = CreateWindowExA(0, "STATIC", "probe", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr,
                                nullptr, nullptr);
  std::printf("cmdline=[%s]\n", GetCommandLineA());
  std::printf("dpi=%u\n", getDpi ? getDpi() : 0u);
  std::printf("window_dpi=%u\n", getWindowDpi && window ? getWindowDpi(window) : 0u);
  if (window) DestroyWindow(window);
  std::printf("monitors=%d\n", GetSystemMetrics(SM_CMONITORS));
  EnumDisplayMonitors(nullptr, nullptr, &PrintMonitor, 0);
  return 0;
}
