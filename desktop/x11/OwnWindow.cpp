/*
 * Creates a top-level X window, describes it to the window manager through properties, and turns
 * the manager's close request into the end of the process. MakeWindow has to come first, since the
 * other methods act on the window it creates. It leaves that window unmapped, so title, hints,
 * class and icon are in place before ShowWindow maps it. The "above" state takes one of two paths,
 * depending on whether the window is mapped: a rewritten property or a message to the root window.
 */
#include "desktop/x11/OwnWindow.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>
#include <vector>

#include "assets/IconArt.h"
#include "desktop/x11/ProcessEnd.h"

namespace desktop::x11 {

namespace {

constexpr int kOwnWidth = 800;
constexpr int kOwnHeight = 450;
// The sizes title bars, task bars and window switchers pick from.
constexpr int kIconSizes[] = {16, 32, 48, 64, 128};

// _NET_WM_ICON: each size as its width, its height and ARGB pixels, one to
// a long as Xlib's 32-bit properties are.
std::vector<long> IconProperty() {
  std::vector<long> data;
  for (const int size : kIconSizes) {
    const assets::RgbaBitmap icon = assets::DrawIcon(size);
    // Width and height come ahead of the pixels so a reader can find the next icon: size 16 takes
    // 2 + 256 = 258 longs.
    data.push_back(size);
    data.push_back(size);
    for (const assets::Rgba& p : icon.pixels) {
      // Widened before shifting, as an alpha of 255 moved up 24 bits does not fit a 32-bit int.
      // Opaque red becomes 0xFFFF0000.
      data.push_back(static_cast<long>(static_cast<unsigned long>(p.a) << 24 |
                                       static_cast<unsigned long>(p.r) << 16 |
                                       static_cast<unsigned long>(p.g) << 8 | p.b));
    }
  }
  return data;
}

}  // namespace

OwnWindow::OwnWindow(Display* display, ProcessEnd& end)
    : FormHost(display, end),
      wmState_(XInternAtom(display, "_NET_WM_STATE", False)),
      wmAbove_(XInternAtom(display, "_NET_WM_STATE_ABOVE", False)),
      wmProtocols_(XInternAtom(display, "WM_PROTOCOLS", False)),
      wmDelete_(XInternAtom(display, "WM_DELETE_WINDOW", False)) {}

OwnWindow::~OwnWindow() {
  // Not reached when ProcessEnd ends the run, because _exit runs no destructors.
  if (window_ != None) XDestroyWindow(display_, window_);
}

std::string OwnWindow::MakeWindow(const char* title) {
  const int screen = DefaultScreen(display_);
  XSetWindowAttributes attributes;
  attributes.background_pixel = BlackPixel(display_, screen);
  // No key or pointer events are selected, so input cannot end this window's run. The close
  // request is a ClientMessage, which arrives without a mask.
  attributes.event_mask = ExposureMask | StructureNotifyMask;
  window_ = XCreateWindow(display_, RootWindow(display_, screen), 0, 0, kOwnWidth, kOwnHeight, 0,
                          CopyFromParent, InputOutput, CopyFromParent, CWBackPixel | CWEventMask,
                          &attributes);
  visual_ = DefaultVisual(display_, screen);
  depth_ = DefaultDepth(display_, screen);
  width_ = kOwnWidth;
  height_ = kOwnHeight;
  fill_ = BlackPixel(display_, screen);
  NameWindow(title);
  // An application's window among the user's others: the title in UTF-8 for
  // the window manager, the keyboard when the user gives it, the icon.
  const Atom utf8 = XInternAtom(display_, "UTF8_STRING", False);
  XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_NAME", False), utf8, 8,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(title),
                  static_cast<int>(std::strlen(title)));
  XWMHints wmHints{};
  wmHints.flags = InputHint | StateHint;
  wmHints.input = True;
  wmHints.initial_state = NormalState;
  XSetWMHints(display_, window_, &wmHints);
  const std::vector<long> icon = IconProperty();
  // Format 32 makes Xlib read an array of long, and the length counts elements, not bytes.
  XChangeProperty(display_, window_, XInternAtom(display_, "_NET_WM_ICON", False), XA_CARDINAL, 32,
                  PropModeReplace, reinterpret_cast<const unsigned char*>(icon.data()),
                  static_cast<int>(icon.size()));
  // An empty string means success; RunForm prints any other text and gives up.
  return "";
}

void OwnWindow::NameWindow(const char* title) {
  XStoreName(display_, window_, title);
  XClassHint hint;
  char name[] = "binaryledclock", windowClass[] = "BinaryLedClock";
  hint.res_name = name;
  hint.res_class = windowClass;
  XSetClassHint(display_, window_, &hint);
  // The window manager's close button ends the program rather than the connection.
  Atom wmDelete = wmDelete_;
  XSetWMProtocols(display_, window_, &wmDelete, 1);
}

void OwnWindow::SetAbove(bool above) {
  // A repeated request stops here and sends the server nothing.
  if (above == above_) return;
  above_ = above;
  sendDue_ = true;
  if (!mapped_) {
    WriteWindowState();
    return;
  }
  SendWindowState(above, wmAbove_, None);
}

void OwnWindow::WriteWindowState() {
  Atom states[2];
  int count = 0;
  if (fullScreen_ != None) states[count++] = fullScreen_;
  if (above_) states[count++] = wmAbove_;
  // Without a state left, the property is removed, so an earlier "above" does not linger until the
  // map.
  if (count == 0) {
    XDeleteProperty(display_, window_, wmState_);
    return;
  }
  XChangeProperty(display_, window_, wmState_, XA_ATOM, 32, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(states), count);
}

void OwnWindow::SendWindowState(bool add, Atom first, Atom second) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = wmState_;
  event.xclient.format = 32;
  event.xclient.data.l[0] = add ? 1 : 0;  // _NET_WM_STATE_ADD or _REMOVE
  event.xclient.data.l[1] = static_cast<long>(first);
  event.xclient.data.l[2] = static_cast<long>(second);
  event.xclient.data.l[3] = 1;  // from an application
  // Sent to the root with these masks, the message reaches the window manager, which holds the
  // redirect there.
  XSendEvent(display_, DefaultRootWindow(display_), False,
             SubstructureRedirectMask | SubstructureNotifyMask, &event);
  sendDue_ = true;
}

void OwnWindow::ShowWindow(bool shown) {
  shown ? XMapRaised(display_, window_) : XUnmapWindow(display_, window_);
}

void OwnWindow::Event(const XEvent& event) {
  // WM_PROTOCOLS messages carry the protocol in their first long, so both atoms must match.
  if (event.type == ClientMessage && event.xclient.message_type == wmProtocols_ &&
      static_cast<Atom>(event.xclient.data.l[0]) == wmDelete_) {
    end_.Exit(0);
  }
}

}  // namespace desktop::x11
