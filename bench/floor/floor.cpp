// The floor the saver is measured against: the least a Win32 program can do
// for the same look and the same polling. A black full-screen topmost popup;
// every 500 ms it reads the clock and blits one 55 x 55 lamp only when the
// second changed; every 100 ms it asks for the active window and the cursor.
// Every GDI object is made once, before the window shows.
// For profiling, two options add the saver's other per-refresh calls:
//   /topmost   SetWindowPos(HWND_TOPMOST) on every 500 ms tick;
//   /findfile  the program's folder and a look-up of hour.wav on every tick.
// Built with FLOOR_SAVER_IMPORTS it also imports the sound and shell calls the
// saver imports (never called), to weigh what loading their DLLs costs.
#include <windows.h>
#ifdef FLOOR_SAVER_IMPORTS
#include <mmsystem.h>
#include <shellapi.h>
#endif

#include <cstring>

namespace {

constexpr int kLamp = 55;
constexpr UINT_PTR kRefreshTimer = 2;
constexpr UINT_PTR kWatchTimer = 1;

HDC lampDc = nullptr;
int lastSecond = -1;
bool topmostEachTick = false;
bool findFileEachTick = false;
volatile LONG_PTR sink = 0;  // the polled values go somewhere, as in the saver

void MakeLamp() {
  BITMAPINFO info = {};
  info.bmiHeader.biSize = sizeof(info.bmiHeader);
  info.bmiHeader.biWidth = kLamp;
  info.bmiHeader.biHeight = -kLamp;  // top-down
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  auto* pixels = static_cast<DWORD*>(bits);
  const int centre = kLamp / 2;
  for (int y = 0; y < kLamp; ++y) {
    for (int x = 0; x < kLamp; ++x) {
      const int dx = x - centre, dy = y - centre;
      pixels[y * kLamp + x] = dx * dx + dy * dy <= 24 * 24 ? 0x00ff2020 : 0;
    }
  }
  lampDc = CreateCompatibleDC(nullptr);
  SelectObject(lampDc, bitmap);
}

void LookForChime() {
  char path[MAX_PATH + 16];
  const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
  char* slash = std::strrchr(path, '\\');
  if (length == 0 || !slash) return;
  std::strcpy(slash, "\\hour.wav");
  WIN32_FIND_DATAA found;
  HANDLE search = FindFirstFileA(path, &found);
  if (search != INVALID_HANDLE_VALUE) FindClose(search);
}

void Blit(HWND window, HDC dc) {
  RECT client;
  GetClientRect(window, &client);
  BitBlt(dc, (client.right - kLamp) / 2, (client.bottom - kLamp) / 2, kLamp, kLamp, lampDc, 0, 0,
         SRCCOPY);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      if (wParam == kRefreshTimer) {
        if (topmostEachTick) {
          SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        }
        if (findFileEachTick) LookForChime();
        SYSTEMTIME now;
        GetLocalTime(&now);
        if (now.wSecond != lastSecond) {
          lastSecond = now.wSecond;
          HDC dc = GetDC(window);
          Blit(window, dc);
          ReleaseDC(window, dc);
        }
      } else if (wParam == kWatchTimer) {
        POINT cursor;
        sink = reinterpret_cast<LONG_PTR>(GetActiveWindow());
        GetCursorPos(&cursor);
        sink = cursor.x + cursor.y;
      }
      return 0;
    case WM_PAINT: {
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      Blit(window, dc);
      EndPaint(window, &paint);
      return 0;
    }
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    default:
      return DefWindowProcA(window, message, wParam, lParam);
  }
}

}  // namespace

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR commandLine, int) {
  topmostEachTick = std::strstr(commandLine, "/topmost") != nullptr;
  findFileEachTick = std::strstr(commandLine, "/findfile") != nullptr;
#ifdef FLOOR_SAVER_IMPORTS
  // Never true: the calls are here to be imported, not made.
  if (std::strstr(commandLine, "/never-true-import-only")) {
    sndPlaySoundA(commandLine, SND_ASYNC);
    ShellExecuteA(nullptr, "Open", commandLine, "", "", SW_SHOWNORMAL);
  }
#endif
  MakeLamp();
  WNDCLASSA windowClass = {};
  windowClass.lpfnWndProc = WindowProc;
  windowClass.hInstance = instance;
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = "FloorClock";
  RegisterClassA(&windowClass);
  HWND window = CreateWindowExA(WS_EX_TOPMOST, "FloorClock", "", WS_POPUP, 0, 0,
                                GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                                nullptr, nullptr, instance, nullptr);
  SetTimer(window, kRefreshTimer, 500, nullptr);
  SetTimer(window, kWatchTimer, 100, nullptr);
  ShowWindow(window, SW_SHOW);
  SetForegroundWindow(window);
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
