/*
 * Asks an X server, over a connection of its own, about windows, focus and the keyboard, and can
 * move windows or cut off their clients. The constructor also replaces Xlib's error handler, so a
 * request on a vanished window comes back as a failure. The methods that change something finish
 * with XSync, so the server has handled the request before they return.
 */
#include "SaverProbe.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <stdexcept>

namespace e2e {

namespace {

// A window that goes while it is looked at is no failure of the test.
int IgnoreError(::Display*, XErrorEvent*) { return 0; }

}  // namespace

SaverProbe::SaverProbe(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  if (!display_) throw std::runtime_error("cannot open display " + display);
  // The handler holds for the whole process, not just this connection. Xlib's default one would
  // exit the test on the first bad window.
  XSetErrorHandler(IgnoreError);
}

SaverProbe::~SaverProbe() { XCloseDisplay(display_); }

unsigned long SaverProbe::Focus() {
  Window focus = None;
  int revert = 0;
  XGetInputFocus(display_, &focus, &revert);
  return focus;
}

std::string SaverProbe::Name(unsigned long window) {
  char* name = nullptr;
  std::string text;
  // XGetInputFocus can also yield None (0) or PointerRoot (1), which are no windows, so an id from
  // Focus can be passed here unchecked.
  if (window > PointerRoot && XFetchName(display_, window, &name) && name) text = name;
  if (name) XFree(name);
  return text;
}

bool SaverProbe::Size(unsigned long window, int& width, int& height) {
  XWindowAttributes attributes;
  // On false, width and height keep what the caller had in them.
  if (window <= PointerRoot || !XGetWindowAttributes(display_, window, &attributes)) return false;
  width = attributes.width;
  height = attributes.height;
  return true;
}

void SaverProbe::FocusOn(unsigned long window) {
  XSetInputFocus(display_, window, RevertToParent, CurrentTime);
  XSync(display_, False);
}

void SaverProbe::KillClient(unsigned long window) {
  XKillClient(display_, window);
  XSync(display_, False);
}

void SaverProbe::MoveResize(unsigned long window, int x, int y, int width, int height) {
  XMoveResizeWindow(display_, window, x, y, static_cast<unsigned>(width),
                    static_cast<unsigned>(height));
  XSync(display_, False);
}

int SaverProbe::WindowsLeft(const std::string& resourceName) {
  return Count(DefaultRootWindow(display_), 0, resourceName);
}

// Depth 0 is the root's children and the walk stops after depth 2. A top-level window that passes
// both tests adds two. One that vanishes before its turn adds nothing for its children.
int SaverProbe::Count(unsigned long window, int depth, const std::string& resourceName) {
  Window root = None, parent = None, *children = nullptr;
  unsigned count = 0;
  if (!XQueryTree(display_, window, &root, &parent, &children, &count)) return 0;
  int found = 0;
  for (unsigned i = 0; i < count; ++i) {
    XClassHint hint{};
    if (XGetClassHint(display_, children[i], &hint)) {
      if (hint.res_name && resourceName == hint.res_name) ++found;
      if (hint.res_name) XFree(hint.res_name);
      if (hint.res_class) XFree(hint.res_class);
    }
    XWindowAttributes attributes;
    if (depth == 0 && XGetWindowAttributes(display_, children[i], &attributes) &&
        attributes.override_redirect && attributes.map_state == IsViewable) {
      ++found;
    }
    // A window manager's frame holds the client one level down.
    if (depth < 2) found += Count(children[i], depth + 1, resourceName);
  }
  if (children) XFree(children);
  return found;
}

bool SaverProbe::KeyboardFree() {
  const int got = XGrabKeyboard(display_, DefaultRootWindow(display_), False, GrabModeAsync,
                                GrabModeAsync, CurrentTime);
  // A grab that succeeded must not outlast the question, or it would keep the keyboard from
  // everyone else. Without a grab of ours this does nothing.
  XUngrabKeyboard(display_, CurrentTime);
  XSync(display_, False);
  return got == GrabSuccess;
}

bool SaverProbe::WindowManagerReady() {
  const Atom check = XInternAtom(display_, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  XGetWindowProperty(display_, DefaultRootWindow(display_), check, 0, 1, False, AnyPropertyType,
                     &type, &format, &count, &after, &data);
  const Window manager = count == 1 && data ? *reinterpret_cast<Window*>(data) : None;
  if (data) XFree(data);
  // Focus can be None as well, so without the first test a missing property would count as a
  // manager that is ready.
  return manager != None && Focus() == manager;
}

}  // namespace e2e
