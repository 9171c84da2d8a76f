#pragma once
// One client connection to the virtual screen: what is mapped, what it shows,
// where the pointer is and what it looks like, and input as a person gives it.
#include <string>
#include <vector>

#include "Image.h"

typedef struct _XDisplay Display;

namespace e2e {

struct MappedWindow {
  unsigned long id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  bool overrideRedirect = false;
  std::string name;
};

struct PointerImage {
  int width = 0, height = 0;
  int visiblePixels = 0;  // pixels with any opacity
};

class XSession {
 public:
  explicit XSession(const std::string& display);
  ~XSession();
  XSession(const XSession&) = delete;
  XSession& operator=(const XSession&) = delete;

  int Width() const;
  int Height() const;

  // Viewable children of the root window that draw, bottom to top. An
  // InputOnly window shows nothing and is left out: Wine maps one over a
  // full-screen window to confine the pointer, and Wine 10 leaves it mapped
  // for about a second after the program ended.
  std::vector<MappedWindow> MappedWindows();
  // True when a viewable window covers the whole screen.
  bool FullScreenWindowShown();
  Image Capture();
  // Paints the root's background over whatever a program drew on the root
  // window: a program ended there leaves its last picture behind.
  void ClearRoot();

  // Windows of the test's own, for a program to draw in; mapped at once.
  unsigned long CreateWindow(int x, int y, int width, int height);
  void DestroyWindow(unsigned long window);
  void ResizeWindow(unsigned long window, int width, int height);
  // The resource database of the screen (what xrdb sets); "" removes it.
  void SetResources(const std::string& resources);
  // What a window manager sends when the user closes a window.
  void SendDeleteWindow(unsigned long window);

  // Keys by X keysym name ("a", "Escape", "space", "Left", "Alt_L").
  void Key(const std::string& keysym);
  void MoveTo(int x, int y);
  void MoveBy(int dx, int dy);
  // Button 1 to 3 are clicks, 4 and 5 the wheel.
  void Click(int button);
  void PointerAt(int& x, int& y);
  PointerImage Pointer();

 private:
  ::Display* display_;
};

}  // namespace e2e
