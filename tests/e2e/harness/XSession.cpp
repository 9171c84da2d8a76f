/*
 * Drives and inspects an X screen over one Xlib connection, opened in the constructor and closed
 * in the destructor. Methods that change something or send input end with XSync, so the server has
 * processed the requests by the time they return, though other clients may not have reacted yet. X
 * protocol errors are swallowed by the installed handler: a request on a vanished window does
 * nothing, and failures surface through null or zero results, several of which become exceptions.
 * The full-screen check is built on the window list, and captures are converted to packed RGB
 * whatever the screen's pixel layout.
 */
#include "XSession.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xfixes.h>

#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace e2e {

namespace {

// Spreads a channel given by its mask to 0..255.
int Channel(unsigned long pixel, unsigned long mask) {
  // Without a set bit the loop below would never find where to stop.
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  const unsigned long max = mask >> shift;
  // Scaling by the mask's own maximum makes full intensity 255 at any depth: mask 0xf800 gives
  // shift 11 and max 31, so a field of 31 becomes 255 and 16 becomes 131.
  return static_cast<int>(((pixel & mask) >> shift) * 255 / max);
}

// Windows of the saver come and go while they are looked at: a request on a
// window that just went is expected, not fatal.
int IgnoreError(::Display*, XErrorEvent*) { return 0; }

}  // namespace

XSession::XSession(const std::string& display) : display_(XOpenDisplay(display.c_str())) {
  if (!display_) throw std::runtime_error("cannot open display " + display);
  // Xlib's default handler ends the process on a protocol error. The handler is process-wide, so
  // it covers every other connection of this process too.
  XSetErrorHandler(IgnoreError);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &event, &error, &major, &minor)) {
    throw std::runtime_error("no XTest on " + display);
  }
}

XSession::~XSession() { XCloseDisplay(display_); }

int XSession::Width() const { return DisplayWidth(display_, DefaultScreen(display_)); }
int XSession::Height() const { return DisplayHeight(display_, DefaultScreen(display_)); }

std::vector<MappedWindow> XSession::MappedWindows() {
  std::vector<MappedWindow> result;
  Window root = DefaultRootWindow(display_), parent = 0, *children = nullptr;
  unsigned int count = 0;
  XGrabServer(display_);  // a consistent view while windows come and go
  if (XQueryTree(display_, root, &root, &parent, &children, &count)) {
    for (unsigned int i = 0; i < count; ++i) {
      XWindowAttributes attributes;
      if (!XGetWindowAttributes(display_, children[i], &attributes)) continue;
      // IsViewable rather than merely mapped.
      if (attributes.map_state != IsViewable || attributes.c_class == InputOnly) continue;
      MappedWindow window;
      window.id = children[i];
      window.x = attributes.x;
      window.y = attributes.y;
      window.width = attributes.width;
      window.height = attributes.height;
      window.overrideRedirect = attributes.override_redirect;
      char* name = nullptr;
      // A window without WM_NAME stays in the list with an empty name.
      if (XFetchName(display_, children[i], &name) && name) {
        window.name = name;
        XFree(name);
      }
      result.push_back(window);
    }
    if (children) XFree(children);
  }
  // The ungrab may sit in Xlib's output buffer; the XSync after it sends it out, and until then
  // other clients stay blocked.
  XUngrabServer(display_);
  XSync(display_, False);
  return result;
}

bool XSession::FullScreenWindowShown() {
  for (const auto& window : MappedWindows()) {
    // Edges may overhang: on a 1920x1080 screen a window at -10,-10 sized 1940x1100 counts, as it
    // ends at 1930 and 1090. Two windows that cover the screen only together do not.
    if (window.x <= 0 && window.y <= 0 && window.x + window.width >= Width() &&
        window.y + window.height >= Height()) {
      return true;
    }
  }
  return false;
}

Image XSession::Capture() {
  Image image;
  image.width = Width();
  image.height = Height();
  XImage* shot = XGetImage(display_, DefaultRootWindow(display_), 0, 0, image.width, image.height,
                           AllPlanes, ZPixmap);
  if (!shot) throw std::runtime_error("XGetImage failed");
  // Widened before multiplying, so the size is not computed in int. Three bytes per pixel, row by
  // row from the top.
  image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
  std::size_t i = 0;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const unsigned long pixel = XGetPixel(shot, x, y);
      image.rgb[i++] = static_cast<std::uint8_t>(Channel(pixel, shot->red_mask));
      image.rgb[i++] = static_cast<std::uint8_t>(Channel(pixel, shot->green_mask));
      image.rgb[i++] = static_cast<std::uint8_t>(Channel(pixel, shot->blue_mask));
    }
  }
  XDestroyImage(shot);
  return image;
}

void XSession::ClearRoot() {
  XClearWindow(display_, DefaultRootWindow(display_));
  XSync(display_, False);
}

unsigned long XSession::CreateWindow(int x, int y, int width, int height) {
  const int screen = DefaultScreen(display_);
  // White, so a picture that leaves any of it unpainted shows.
  const Window window = XCreateSimpleWindow(
      display_, RootWindow(display_, screen), x, y, static_cast<unsigned>(width),
      static_cast<unsigned>(height), 0, 0, WhitePixel(display_, screen));
  XSelectInput(display_, window, ExposureMask);
  XMapWindow(display_, window);
  XSync(display_, False);
  return window;
}

void XSession::DestroyWindow(unsigned long window) {
  XDestroyWindow(display_, window);
  XSync(display_, False);
}

void XSession::ResizeWindow(unsigned long window, int width, int height) {
  XResizeWindow(display_, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  XSync(display_, False);
}

void XSession::SetResources(const std::string& resources) {
  const Window root = DefaultRootWindow(display_);
  if (resources.empty()) {
    XDeleteProperty(display_, root, XA_RESOURCE_MANAGER);
  } else {
    // Replaces the whole database instead of merging into it. Xlib reads this property when a
    // client opens its display, so a client already running may keep the old values.
    XChangeProperty(display_, root, XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()),
                    static_cast<int>(resources.size()));
  }
  XSync(display_, False);
}

// This only asks: the window's client decides whether to close, so the window may still exist on
// return.
void XSession::SendDeleteWindow(unsigned long window) {
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With NoEventMask the event goes to the client that created the window, whatever events it
  // selected.
  XSendEvent(display_, window, False, NoEventMask, &event);
  XSync(display_, False);
}

void XSession::Key(const std::string& keysym) {
  const KeySym symbol = XStringToKeysym(keysym.c_str());
  // Zero covers both an unknown name and a keysym that no key in the current keymap carries. The
  // keycode drops the shift level and no modifier is pressed here, so "A" presses the same key as
  // "a".
  const KeyCode code = symbol == NoSymbol ? 0 : XKeysymToKeycode(display_, symbol);
  if (code == 0) throw std::runtime_error("no key for " + keysym);
  XTestFakeKeyEvent(display_, code, True, CurrentTime);
  XTestFakeKeyEvent(display_, code, False, CurrentTime);
  XSync(display_, False);
}

void XSession::MoveTo(int x, int y) {
  XTestFakeMotionEvent(display_, DefaultScreen(display_), x, y, CurrentTime);
  XSync(display_, False);
}

void XSession::MoveBy(int dx, int dy) {
  XTestFakeRelativeMotionEvent(display_, dx, dy, CurrentTime);
  XSync(display_, False);
}

void XSession::Click(int button) {
  XTestFakeButtonEvent(display_, static_cast<unsigned int>(button), True, CurrentTime);
  XTestFakeButtonEvent(display_, static_cast<unsigned int>(button), False, CurrentTime);
  XSync(display_, False);
}

void XSession::PointerAt(int& x, int& y) {
  Window root = 0, child = 0;
  int windowX = 0, windowY = 0;
  unsigned int mask = 0;
  // Asked relative to the root, so x and y are screen coordinates and the window-relative pair
  // adds nothing.
  XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &x, &y, &windowX, &windowY,
                &mask);
}

PointerImage XSession::Pointer() {
  PointerImage result;
  XFixesCursorImage* cursor = XFixesGetCursorImage(display_);
  if (!cursor) throw std::runtime_error("XFixesGetCursorImage failed");
  result.width = cursor->width;
  result.height = cursor->height;
  for (int i = 0; i < cursor->width * cursor->height; ++i) {
    // Each element holds one ARGB pixel with alpha in the top byte: 0x80000000 counts, 0x00ffffff
    // does not. A fully transparent cursor therefore yields 0 while keeping its size.
    if ((cursor->pixels[i] >> 24) & 0xff) ++result.visiblePixels;
  }
  XFree(cursor);
  return result;
}

}  // namespace e2e
