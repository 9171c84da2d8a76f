#pragma once
// Hosts one form in a real window: the window class and window, its timers,
// keys, sizes, DPI and the painting of its image controls.
#include <windows.h>

#include <vector>

#include "desktop/Controls.h"
#include "desktop/MonitorCovers.h"
#include "desktop/win32/GdiObjects.h"
#include "desktop/win32/InvisibleCursor.h"
#include "desktop/win32/LampBitmaps.h"
#include "desktop/win32/Win32Covers.h"

namespace desktop::win32 {

class FormHost final : public desktop::FormPeer {
 public:
  FormHost(HINSTANCE instance, desktop::Form& form);
  ~FormHost() override;
  FormHost(const FormHost&) = delete;
  FormHost& operator=(const FormHost&) = delete;

  // Creates the window hidden, at the form's design size. False if it failed.
  bool Create();
  HWND window() const { return window_; }
  // SetTimer for every enabled timer of the form.
  void StartTimers();
  // Raises the form's Load event; sizes change into Resize from here on.
  void RaiseLoad();
  // The other monitors' covers, laid when the form is first shown.
  desktop::MonitorCovers& covers() { return covers_; }

  // FormPeer
  Handle WindowHandle() const override;
  double ClientWidthTwips() const override;
  double ClientHeightTwips() const override;
  void Setting(desktop::Control& control, desktop::Property property) override;
  void Changed(desktop::Control& control, desktop::Property property) override;

 private:
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT OnMessage(UINT message, WPARAM wParam, LPARAM lParam);
  // Whether the key went to the form and it set the code to 0.
  bool KeyConsumed(WPARAM virtualKey);
  void Timer(UINT_PTR id);
  void SizeChanged();
  void DpiChanged(int dpi, const RECT& suggested);
  void FillMonitor(MINMAXINFO& limits) const;
  void ShowForState();

  // Layout and painting (FormPaint.cpp).
  RECT FrameRect(const desktop::Frame& frame) const;
  // Where an image control stands on the form, in pixels.
  RECT ImagePlace(const desktop::Image& image) const;
  // The bitmap an image shows, or null for one hidden, empty or not a lamp.
  HBITMAP ShownBitmap(const desktop::Image& image) const;
  void Paint();
  // Draws one image straight away, where a shown window has it.
  void DrawImage(const desktop::Image& image);

  HINSTANCE instance_;
  desktop::Form& form_;
  HWND window_ = nullptr;
  int dpi_ = 96;
  bool loadStarted_ = false;
  SIZE clientPixels_{0, 0};
  int clientDpi_ = 0;
  RECT frameBefore_{0, 0, 0, 0};         // a moving frame's place before the move
  std::vector<desktop::Timer*> timers_;  // timer id - 1
  std::vector<UINT> armedMs_;            // the period each timer runs at now
  LampBitmaps lamps_;
  MemoryDc blitDc_;
  InvisibleCursor cursor_;
  Win32Covers coverWindows_;
  desktop::MonitorCovers covers_;
  bool coversLaid_ = false;
};

}  // namespace desktop::win32
