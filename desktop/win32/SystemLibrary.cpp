#include "desktop/win32/SystemLibrary.h"

#include <string>

#include "desktop/Services.h"

namespace desktop::win32 {

AnyFunction SystemProc(const char* dll, const char* name) {
  // A full path, so a DLL of that name beside the saver is never the one loaded.
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) throw PlatformError("no system folder");
  const std::string path = std::string(folder, length) + "\\" + dll;
  HMODULE module = LoadLibraryA(path.c_str());
  if (!module) throw PlatformError(std::string("cannot load ") + dll);
  FARPROC proc = GetProcAddress(module, name);
  if (!proc) throw PlatformError(std::string("no ") + name + " in " + dll);
  return reinterpret_cast<AnyFunction>(proc);
}

}  // namespace desktop::win32
