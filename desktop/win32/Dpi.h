#pragma once
// The DPI a window is shown at: GetDpiForWindow where the system has it
// (looked up at run time, absent before Windows 10), else the screen's.
#include <windows.h>

namespace desktop::win32 {

int WindowDpi(HWND window);

}  // namespace desktop::win32
