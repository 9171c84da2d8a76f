#pragma once
// Functions of DLLs that only some runs need (the prompt's shell call, the
// chime), loaded from the system folder on first use so a plain run does not
// map them.
#include <windows.h>

namespace desktop::win32 {

// The function, or a thrown PlatformError when the DLL or the name is missing.
// void (*)() is the type a function pointer may be cast from to any other.
using AnyFunction = void (*)();
AnyFunction SystemProc(const char* dll, const char* name);

template <class Function>
Function SystemFunction(const char* dll, const char* name) {
  return reinterpret_cast<Function>(SystemProc(dll, name));
}

}  // namespace desktop::win32
