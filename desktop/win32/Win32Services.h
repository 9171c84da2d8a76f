#pragma once
// The services of the real desktop: the Windows calls straight through and
// the toolkit's facilities on top of the Windows API.
#include <windows.h>

#include <memory>
#include <string>

#include "desktop/MonitorCovers.h"
#include "desktop/Services.h"
#include "desktop/win32/SoundThread.h"

namespace desktop::win32 {

class Win32Services final : public desktop::Services {
 public:
  explicit Win32Services(std::string appTitle) : appTitle_(std::move(appTitle)) {}

  // The window that owns the message box, once there is one.
  void SetOwnerWindow(HWND owner) { owner_ = owner; }
  // Covers that go where the form's window is stacked, with it.
  void StackWithForm(HWND form, desktop::MonitorCovers* covers) {
    form_ = form;
    covers_ = covers;
  }

  std::int32_t SetWindowPos(Handle window, Handle insertAfter, std::int32_t x, std::int32_t y,
                            std::int32_t cx, std::int32_t cy, std::uint32_t flags) override;
  std::int32_t SetForegroundWindow(Handle window) override;
  Handle SetActiveWindow(Handle window) override;
  Handle GetActiveWindow() override;
  std::int32_t GetCursorPos(PointApi& point) override;
  std::int32_t sndPlaySoundA(const std::string& file, std::uint32_t flags) override;
  Handle ShellExecuteA(Handle owner, const std::string& verb, const std::string& file,
                       const std::string& parameters, const std::string& directory,
                       std::int32_t showCommand) override;
  std::string Command() override;
  int MsgBox(const std::string& prompt, int style) override;
  void DoEvents() override;
  const std::string& AppPath() override;
  std::string Dir(const std::string& path, int attributes) override;
  TimeOfDay Now() override;
  Picture LoadPicture(Asset asset) override;
  [[noreturn]] void End() override;

 private:
  std::string appTitle_;
  std::string appPath_;  // the program file does not move while it runs
  HWND owner_ = nullptr;
  HWND form_ = nullptr;
  desktop::MonitorCovers* covers_ = nullptr;
  PictureTable pictures_;
  SoundThread sound_;
};

// Handle <-> HWND, the app's plain integer and the system's pointer.
inline HWND ToHwnd(Handle handle) { return reinterpret_cast<HWND>(handle); }
inline Handle FromHwnd(HWND window) { return reinterpret_cast<Handle>(window); }

}  // namespace desktop::win32
