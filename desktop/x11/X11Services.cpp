/*
 * Answers the form's platform calls by passing each to the object that can carry it out: stacking
 * and pending events to the window, focus and pointer to the saver's input, sound to the player.
 * Calls with nothing behind them in this run throw PlatformError. File names go through Posix
 * before the player or the file search gets them. The folder, the last path and the last second's
 * time are kept between calls without a lock.
 */
#include "desktop/x11/X11Services.h"

#include <ctime>
#include <exception>
#include <utility>

#include "desktop/x11/ChimeFiles.h"
#include "desktop/x11/WallClock.h"

namespace desktop::x11 {

namespace {

[[noreturn]] void NotHere(const char* operation) {
  throw PlatformError(std::string(operation) + " belongs to the host here");
}

}  // namespace

X11Services::X11Services(std::string command, std::string chime, sound::WavePlayer& sound,
                         ProcessEnd& end, FormWindow& window, SaverInput* saver)
    : command_(std::move(command)),
      chime_(std::move(chime)),
      sound_(sound),
      end_(end),
      window_(window),
      saver_(saver) {}

std::int32_t X11Services::SetWindowPos(Handle window, Handle insertAfter, std::int32_t,
                                       std::int32_t, std::int32_t, std::int32_t, std::uint32_t) {
  if (window != window_.WindowHandle()) throw PlatformError("SetWindowPos: no such window");
  // Only the stacking counts: -1 (HWND_TOPMOST) raises the window above the others, any other
  // value, such as -2 or 0, ends that. Position, size and flags are ignored.
  window_.KeepAbove(insertAfter == -1);
  return 1;
}

SaverInput& X11Services::Saver(const char* operation) {
  if (!saver_) NotHere(operation);
  return *saver_;
}

std::int32_t X11Services::SetForegroundWindow(Handle window) {
  SaverInput& saver = Saver("SetForegroundWindow");
  if (window != window_.WindowHandle()) throw PlatformError("SetForegroundWindow: no such window");
  saver.TakeFocus();
  return 1;
}

Handle X11Services::SetActiveWindow(Handle window) {
  SaverInput& saver = Saver("SetActiveWindow");
  if (window != window_.WindowHandle()) throw PlatformError("SetActiveWindow: no such window");
  // Read before TakeFocus, since the caller is owed the window active until now, 0 if the form
  // lacked the focus.
  const Handle before = saver.ActiveWindow();
  saver.TakeFocus();
  return before;
}

Handle X11Services::GetActiveWindow() { return Saver("GetActiveWindow").ActiveWindow(); }

std::int32_t X11Services::GetCursorPos(PointApi& point) {
  int x = 0, y = 0;
  Saver("GetCursorPos").CursorPos(x, y);
  point.x = x;
  point.y = y;
  return 1;
}

std::int32_t X11Services::sndPlaySoundA(const std::string& file, std::uint32_t) {
  // Always asynchronous; a failure to play is silent, as the caller expects.
  return sound_.Play(Posix(file)) ? 1 : 0;
}

Handle X11Services::ShellExecuteA(Handle, const std::string&, const std::string&,
                                  const std::string&, const std::string&, std::int32_t) {
  NotHere("ShellExecuteA");
}

std::string X11Services::Command() { return command_; }

int X11Services::MsgBox(const std::string&, int) { NotHere("MsgBox"); }

void X11Services::DoEvents() { window_.HandlePendingEvents(); }

const std::string& X11Services::AppPath() {
  // A failed lookup leaves appPath_ empty, so the next call tries again.
  if (appPath_.empty()) {
    try {
      appPath_ = ProgramFolder();
    } catch (const std::exception& error) {
      throw PlatformError(error.what());
    }
  }
  return appPath_;
}

const std::string& X11Services::Posix(const std::string& path) {
  // An empty posix_ means no answer yet; without that test an empty first path would match the
  // initial asked_. The returned reference changes with the next different path.
  if (posix_.empty() || path != asked_) {
    // Built in a local first: if this throws, asked_ and posix_ still belong together.
    std::string posix = PosixPath(AppPath(), path, chime_);
    asked_ = path;
    posix_ = std::move(posix);
  }
  return posix_;
}

std::string X11Services::Dir(const std::string& path, int) { return FindFile(Posix(path)); }

TimeOfDay X11Services::Now() {
  const std::time_t now = WallClockNow().tv_sec;
  // Compared for equality, so a clock set back is converted anew too.
  if (now == second_) return time_;
  std::tm local{};
  if (!localtime_r(&now, &local)) throw PlatformError("localtime_r failed");
  time_ = {local.tm_hour, local.tm_min, local.tm_sec};
  second_ = now;
  return time_;
}

Picture X11Services::LoadPicture(Asset asset) { return pictures_.For(asset); }

void X11Services::End() { end_.Exit(0); }

}  // namespace desktop::x11
