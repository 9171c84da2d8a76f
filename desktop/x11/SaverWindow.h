#pragma once
// The saver's own run on X (--saver), its own host as on Windows: a
// full-screen window of our own on the primary monitor above every other,
// black covers on the other monitors, no pointer anywhere, and the keys, the
// focus and the pointer's position for Form1's watchdog. Where a window
// manager puts the window elsewhere (sway: on the focused output), the panel
// is drawn in a canvas over the primary (CanvasEntry.cpp for sway's pointer).
#include <X11/Xlib.h>

#include <memory>
#include <string>

#include "desktop/MonitorCovers.h"
#include "desktop/x11/FocusTrack.h"
#include "desktop/x11/OwnWindow.h"
#include "desktop/x11/PointerTrack.h"
#include "desktop/x11/WindowCalls.h"
#include "desktop/x11/X11Covers.h"

namespace desktop::x11 {

class SaverWindow final : public OwnWindow, public SaverInput {
 public:
  SaverWindow(Display* display, ProcessEnd& end);
  ~SaverWindow() override;

  // Restacks the covers with the window.
  void KeepAbove(bool above) override;

  // SaverInput
  void TakeFocus() override;
  Handle ActiveWindow() const override;
  void CursorPos(int& x, int& y) override;

 private:
  std::string MakeWindow(const char* title) override;
  // Load: the form's own start-up and watchdog.
  void Load() override { form_->Load(); }
  void Configured(int width, int height) override;
  void Mapped() override;
  // The covers first, so that the window is mapped above them.
  void ShowWindow(bool shown) override;
  void Event(const XEvent& event) override;
  // Whether the next event already read is a press: a motion just before it
  // is the press's catch-up.
  bool PressQueuedNext();
  Window Canvas() const override { return canvas_ != None ? canvas_ : window_; }

  // XInput's device hierarchy, watched for a pointer device that appears.
  void SelectDeviceChanges();
  void DevicesChanged(const XGenericEventCookie& event);
  desktop::ScreenRect PrimaryRect();
  void PlaceOn(const desktop::ScreenRect& rect);
  void FocusNow();
  void Key(const XKeyEvent& key);
  void LayoutChanged(XEvent& event);
  void MakeCanvas(const desktop::ScreenRect& primary);
  // Sway's pointer over the canvas (CanvasEntry.cpp): the full screen left
  // and taken again once, soon after the canvas is shown.
  void RetakeFullScreenSoon();
  void RetakeFullScreen();
  // Windows a wlroots compositor does not show (WindowShown.cpp): a focus
  // lost in the first moments taken back a little later, and the window
  // mapped anew if refused again or if the window manager has not listed it
  // soon after the map; the canvas made a little after the window was placed.
  void RefocusSoon();
  void Refocus();
  void CheckTakenInSoon();
  void CheckTakenIn(int map);
  // True when a running window manager keeps a list of the windows it
  // manages (_NET_CLIENT_LIST) and ours is not on it.
  bool LeftOutByTheWindowManager();
  void MapAnew();
  void MakeCanvasSoon();

  Cursor blank_ = None;
  int randrEvent_ = -1;   // RandR's first event code, -1 without it
  int inputOpcode_ = -1;  // XInput 2's major opcode, -1 without it
  std::unique_ptr<X11Covers> coverWindows_;
  std::unique_ptr<desktop::MonitorCovers> covers_;
  bool coversLaid_ = false;
  // Over the primary when the window manager put the window elsewhere.
  Window canvas_ = None;
  bool canvasDue_ = false;  // placed off the primary; the canvas comes soon
  FocusTrack focus_;
  bool refocusDue_ = false;  // a lost focus is to be taken back
  bool refocused_ = false;   // taken back once since the last map
  int maps_ = 0;             // MapNotify of the form's window so far
  int remaps_ = 0;           // maps anew of a window not shown
  PointerTrack pointer_;
};

}  // namespace desktop::x11
