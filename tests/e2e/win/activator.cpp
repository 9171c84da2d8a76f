// Opens a small window of its own and makes it the active one, as another
// program taking over the desktop would; reports when it stops being the
// foreground window and lives until killed or 60 s pass.
#include <windows.h>

#include <cstdio>

namespace {

constexpr UINT_PTR kLifeTimer = 1;
constexpr UINT_PTR kWatchTimer = 2;
int lastForeground = -1;

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_TIMER && wParam == kLifeTimer) PostQuitMessage(0);
  if (message == WM_TIMER && wParam == kWatchTimer) {
    const int foreground = GetForegroundWindow() == window ? 1 : 0;
    if (foreground != lastForeground) {
      std::printf("foreground=%d at %lu ms\n", foreground, GetTickCount());
      std::fflush(stdout);
      lastForeground = foreground;
    }
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

int main() {
  WNDCLASSA windowClass{};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = GetModuleHandleA(nullptr);
  windowClass.lpszClassName = "E2eActivator";
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(WS_EX_TOPMOST, "E2eActivator", "activator", WS_POPUP | WS_VISIBLE,
                                10, 10, 200, 100, nullptr, nullptr, windowClass.hInstance, nullptr);
  SetForegroundWindow(window);
  SetActiveWindow(window);
  SetTimer(window, kLifeTimer, 60000, nullptr);
  SetTimer(window, kWatchTimer, 100, nullptr);
  std::printf("active=%d\n", GetActiveWindow() == window ? 1 : 0);
  std::fflush(stdout);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) DispatchMessageA(&message);
  return 0;
}
