// The program's entry: it only starts the toolkit with the saver's form.
#include <windows.h>

#include "app/AppInfo.h"
#include "app/Form1.h"
#include "desktop/win32/Run.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  return desktop::win32::Run<app::Form1>(app::kAppTitle);
}
