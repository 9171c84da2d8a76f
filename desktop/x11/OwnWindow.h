#pragma once
// The form in a window of our own, the program's window when it is started
// with no option (from the desks' application lists): named, with its icon,
// resized and stacked by the user as any other window, ended by the window
// manager's close button and by nothing else. The saver's window is one too
// (SaverWindow), full screen and kept above the others.
#include <X11/Xlib.h>

#include <string>

#include "desktop/Controls.h"
#include "desktop/x11/FormHost.h"

namespace desktop::x11 {

class OwnWindow : public FormHost {
 public:
  OwnWindow(Display* display, ProcessEnd& end);
  ~OwnWindow() override;

  // Form1 asks to stay above at every refresh, as a saver does; among the
  // user's windows the user stacks it.
  void KeepAbove(bool) override {}

 protected:
  // _NET_WM_STATE_ABOVE: a property before the window is mapped (the window
  // manager reads it then), a request to the window manager after.
  void SetAbove(bool above);
  std::string MakeWindow(const char* title) override;
  // The title, the class and the close protocol.
  void NameWindow(const char* title);
  // The state the window manager reads when it maps the window.
  void WriteWindowState();
  // Adds or removes up to two states of the mapped window.
  void SendWindowState(bool add, Atom first, Atom second);
  void ShowWindow(bool shown) override;
  // Only the lamp that changed is drawn: nobody else paints here.
  void PictureChanged(const desktop::Image& image) override { DrawImage(image); }
  void Event(const XEvent& event) override;

  const Atom wmState_, wmAbove_;
  Atom fullScreen_ = None;  // in the state from the start: the saver's window
  bool above_ = false;

 private:
  const Atom wmProtocols_, wmDelete_;
};

}  // namespace desktop::x11
