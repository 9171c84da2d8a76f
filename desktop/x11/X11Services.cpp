#include "desktop/x11/X11Services.h"

#include <unistd.h>

#include <ctime>

#include "desktop/x11/ChimeFiles.h"
#include "desktop/x11/FormHost.h"

namespace desktop::x11 {

namespace {

[[noreturn]] void NotHere(const char* operation) {
  throw PlatformError(std::string(operation) + " belongs to the host here");
}

}  // namespace

X11Services::X11Services(std::string command, std::string chime)
    : command_(std::move(command)), chime_(std::move(chime)) {}

void X11Services::Exit(int code) {
  player_.Stop();
  _exit(code);
}

std::int32_t X11Services::SetWindowPos(Handle window, Handle insertAfter, std::int32_t,
                                       std::int32_t, std::int32_t, std::int32_t, std::uint32_t) {
  if (!host_ || window != host_->WindowHandle())
    throw PlatformError("SetWindowPos: no such window");
  host_->KeepAbove(insertAfter == -1);
  return 1;
}

FormHost& X11Services::SaverHost(const char* operation) {
  if (!host_ || !host_->SaverRun()) NotHere(operation);
  return *host_;
}

std::int32_t X11Services::SetForegroundWindow(Handle window) {
  FormHost& host = SaverHost("SetForegroundWindow");
  if (window != host.WindowHandle()) throw PlatformError("SetForegroundWindow: no such window");
  host.TakeFocus();
  return 1;
}

Handle X11Services::SetActiveWindow(Handle window) {
  FormHost& host = SaverHost("SetActiveWindow");
  if (window != host.WindowHandle()) throw PlatformError("SetActiveWindow: no such window");
  const Handle before = host.ActiveWindow();
  host.TakeFocus();
  return before;
}

Handle X11Services::GetActiveWindow() { return SaverHost("GetActiveWindow").ActiveWindow(); }

std::int32_t X11Services::GetCursorPos(PointApi& point) {
  int x = 0, y = 0;
  SaverHost("GetCursorPos").CursorPos(x, y);
  point.x = x;
  point.y = y;
  return 1;
}

std::int32_t X11Services::sndPlaySoundA(const std::string& file, std::uint32_t) {
  // Always asynchronous; a failure to play is silent, as the caller expects.
  return player_.Play(Posix(file)) ? 1 : 0;
}

Handle X11Services::ShellExecuteA(Handle, const std::string&, const std::string&,
                                  const std::string&, const std::string&, std::int32_t) {
  NotHere("ShellExecuteA");
}

std::string X11Services::Command() { return command_; }

int X11Services::MsgBox(const std::string&, int) { NotHere("MsgBox"); }

void X11Services::DoEvents() {
  if (host_) host_->HandlePendingEvents();
}

const std::string& X11Services::AppPath() {
  if (appPath_.empty()) {
    try {
      appPath_ = ProgramFolder();
    } catch (const std::exception& error) {
      throw PlatformError(error.what());
    }
  }
  return appPath_;
}

std::string X11Services::Posix(const std::string& path) {
  return PosixPath(AppPath(), path, chime_);
}

std::string X11Services::Dir(const std::string& path, int) { return FindFile(Posix(path)); }

TimeOfDay X11Services::Now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  if (!localtime_r(&now, &local)) throw PlatformError("localtime_r failed");
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

Picture X11Services::LoadPicture(Asset asset) { return pictures_.For(asset); }

void X11Services::End() { Exit(0); }

}  // namespace desktop::x11
