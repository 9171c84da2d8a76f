#pragma once
// The form in a window of our own, to try it out: named, ended by the window
// manager's close button, kept above the others when the form asks. The
// saver's window is one too (SaverWindow), full screen.
#include <X11/Xlib.h>

#include <string>

#include "desktop/Controls.h"
#include "desktop/x11/FormHost.h"

namespace desktop::x11 {

class OwnWindow : public FormHost {
 public:
  OwnWindow(Display* display, ProcessEnd& end);
  ~OwnWindow() override;

  // _NET_WM_STATE_ABOVE: a property before the window is mapped (the window
  // manager reads it then), a request to the window manager after.
  void KeepAbove(bool above) override;

 protected:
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
