#pragma once
// The covers of the monitors the form does not stand on, as real windows:
// black popups that stay topmost, hide the pointer and never take activation.
#include <windows.h>

#include "desktop/MonitorCovers.h"

namespace desktop::win32 {

class Win32Covers final : public desktop::CoverWindows {
 public:
  // The cursor shows over every cover; it must outlive them.
  Win32Covers(HINSTANCE instance, HCURSOR cursor) : instance_(instance), cursor_(cursor) {}

  std::vector<desktop::Monitor> ListMonitors() override;
  desktop::Handle MakeCover(const desktop::ScreenRect& rect) override;
  void MoveCover(desktop::Handle cover, const desktop::ScreenRect& rect) override;
  void StackCover(desktop::Handle cover, desktop::Handle insertAfter) override;
  desktop::Handle WindowAbove(desktop::Handle window) override;
  void DestroyCover(desktop::Handle cover) noexcept override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  HINSTANCE instance_;
  HCURSOR cursor_;
  bool registered_ = false;
};

}  // namespace desktop::win32
