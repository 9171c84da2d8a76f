// Reports what a program started under this prefix sees: its command line
// and the system DPI.
#include <windows.h>

#include <cstdio>

int main() {
  using SetAwareness = BOOL(WINAPI*)(HANDLE);
  using GetDpi = UINT(WINAPI*)();
  HMODULE user32 = LoadLibraryA("user32.dll");
  // Resolved at run time: older import libraries lack these.
  auto setAwareness = reinterpret_cast<SetAwareness>(
      reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
  auto getDpi =
      reinterpret_cast<GetDpi>(reinterpret_cast<void*>(GetProcAddress(user32, "GetDpiForSystem")));
  if (setAwareness) setAwareness(reinterpret_cast<HANDLE>(static_cast<INT_PTR>(-4)));
  std::printf("cmdline=[%s]\n", GetCommandLineA());
  std::printf("dpi=%u\n", getDpi ? getDpi() : 0u);
  return 0;
}
