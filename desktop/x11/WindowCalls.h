#pragma once
// What the services ask of the window that holds the form, as two narrow
// interfaces, so that the window needs nothing of the services: the calls
// of every run, and the saver's answers to Form1's watchdog.
#include "desktop/Services.h"

namespace desktop::x11 {

class FormWindow {
 public:
  virtual Handle WindowHandle() const = 0;
  // SetWindowPos: above every other window, or not.
  virtual void KeepAbove(bool above) = 0;
  // DoEvents: handles every event there is now, then flushes.
  virtual void HandlePendingEvents() = 0;

 protected:
  ~FormWindow() = default;
};

// Only the saver's own run has these: elsewhere the host watches the keys,
// the pointer and the focus, and the services refuse the calls.
class SaverInput {
 public:
  // SetForegroundWindow and SetActiveWindow: asked now, taken once the
  // window is mapped.
  virtual void TakeFocus() = 0;
  // GetActiveWindow: the form's window while it holds the focus, else 0.
  virtual Handle ActiveWindow() const = 0;
  // GetCursorPos, in root coordinates.
  virtual void CursorPos(int& x, int& y) = 0;

 protected:
  ~SaverInput() = default;
};

}  // namespace desktop::x11
