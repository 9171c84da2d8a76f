/*
 * Carries out the form's system services through Win32, converting handles and strings on the way.
 * Calls that restack the form also pull the monitor covers along, and sounds go to the sound
 * thread. The sound and shell functions are looked up on first use. Some failures are thrown as
 * PlatformError, while others come back as the system's own return value.
 */
#include "desktop/win32/Win32Services.h"

#include "desktop/win32/CommandText.h"
#include "desktop/win32/SystemLibrary.h"

namespace desktop::win32 {

std::int32_t Win32Services::SetWindowPos(Handle window, Handle insertAfter, std::int32_t x,
                                         std::int32_t y, std::int32_t cx, std::int32_t cy,
                                         std::uint32_t flags) {
  const BOOL done = ::SetWindowPos(ToHwnd(window), ToHwnd(insertAfter), x, y, cx, cy, flags);
  // The covers follow only a successful call on the form's own window that really restacks it;
  // with SWP_NOZORDER the system ignores insertAfter, so there is nothing to follow.
  if (done && covers_ && ToHwnd(window) == form_ && !(flags & SWP_NOZORDER)) {
    covers_->Follow(window, insertAfter);
  }
  return done;
}

std::int32_t Win32Services::SetForegroundWindow(Handle window) {
  return ::SetForegroundWindow(ToHwnd(window));
}

Handle Win32Services::SetActiveWindow(Handle window) {
  return FromHwnd(::SetActiveWindow(ToHwnd(window)));
}

Handle Win32Services::GetActiveWindow() { return FromHwnd(::GetActiveWindow()); }

std::int32_t Win32Services::GetCursorPos(PointApi& point) {
  POINT position{point.x, point.y};
  const BOOL done = ::GetCursorPos(&position);
  // On failure the caller's point keeps its old values.
  if (done) {
    point.x = position.x;
    point.y = position.y;
  }
  return done;
}

std::int32_t Win32Services::sndPlaySoundA(const std::string& file, std::uint32_t flags) {
  // Looked up here, so that a missing winmm fails the caller's statement.
  static const auto play = SystemFunction<SoundThread::Play>("winmm.dll", "sndPlaySoundA");
  // True once the sound thread has the call: with SND_ASYNC the call's own
  // TRUE said no more than that a play began.
  return sound_.Hand(play, file, flags);
}

Handle Win32Services::ShellExecuteA(Handle owner, const std::string& verb, const std::string& file,
                                    const std::string& parameters, const std::string& directory,
                                    std::int32_t showCommand) {
  using Execute = HINSTANCE(WINAPI*)(HWND, LPCSTR, LPCSTR, LPCSTR, LPCSTR, INT);
  static const auto execute = SystemFunction<Execute>("shell32.dll", "ShellExecuteA");
  // The returned HINSTANCE is really a status number: values above 32 mean success.
  return reinterpret_cast<Handle>(execute(ToHwnd(owner), verb.c_str(), file.c_str(),
                                          parameters.c_str(), directory.c_str(), showCommand));
}

std::string Win32Services::Command() {
  const char* commandLine = GetCommandLineA();
  return ArgumentsOf(commandLine ? commandLine : "");
}

int Win32Services::MsgBox(const std::string& prompt, int style) {
  // Owned by the form's window, so the box is modal to the application.
  const int answer =
      MessageBoxA(owner_, prompt.c_str(), appTitle_.c_str(), static_cast<UINT>(style));
  // MessageBoxA returns 0 only on failure; button answers start at 1.
  if (answer == 0) throw PlatformError("MessageBoxA failed");
  return answer;
}

void Win32Services::DoEvents() {
  MSG message;
  // PM_REMOVE takes WM_QUIT off the queue too, so it has to be posted again with its exit code or
  // the outer loop would never end. Handlers run inside this loop, so a caller's state may have
  // changed when it returns.
  while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    if (message.message == WM_QUIT) {
      // Left for the message loop, which ends on it.
      PostQuitMessage(static_cast<int>(message.wParam));
      return;
    }
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
}

const std::string& Win32Services::AppPath() {
  // The cache is filled only after a successful query, so a failure that threw is tried again on
  // the next call.
  if (!appPath_.empty()) return appPath_;
  std::string path(MAX_PATH, '\0');
  for (;;) {
    const DWORD length = GetModuleFileNameA(nullptr, &path[0], static_cast<DWORD>(path.size()));
    if (length == 0) throw PlatformError("GetModuleFileNameA failed");
    // A truncated path reports the full buffer size, so only a smaller length is complete. A
    // 300-character path returns 260 on the first pass, then fits after the buffer doubles to 520.
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  appPath_ = FolderOf(path);
  return appPath_;
}

std::string Win32Services::Dir(const std::string& path, int attributes) {
  // One attribute query, not a directory search: the callers name one file.
  const DWORD found = GetFileAttributesA(path.c_str());
  if (found == INVALID_FILE_ATTRIBUTES) return "";
  if (!DirFinds(found, static_cast<unsigned>(attributes))) return "";
  // Only the name after the last separator is returned: "C:\a\b.txt" gives "b.txt". Without a
  // separator npos + 1 wraps to 0, and the whole path comes back.
  return path.substr(path.find_last_of("\\/") + 1);
}

TimeOfDay Win32Services::Now() {
  SYSTEMTIME local;
  GetLocalTime(&local);
  return {local.wHour, local.wMinute, local.wSecond};
}

Picture Win32Services::LoadPicture(Asset asset) { return pictures_.For(asset); }

// Control does not come back from here, and the destructors of objects on the callers' stacks do
// not run.
void Win32Services::End() { ExitProcess(0); }

}  // namespace desktop::win32
