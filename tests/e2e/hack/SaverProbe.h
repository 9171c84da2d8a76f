#pragma once
// What the saver's tests ask of the X server beyond XSession: the focus, a
// window's name and size, windows left behind, a free keyboard, a window
// manager done starting.
#include <string>

typedef struct _XDisplay Display;

namespace e2e {

class SaverProbe {
 public:
  explicit SaverProbe(const std::string& display);
  ~SaverProbe();
  SaverProbe(const SaverProbe&) = delete;
  SaverProbe& operator=(const SaverProbe&) = delete;

  unsigned long Focus();
  std::string Name(unsigned long window);
  bool Size(unsigned long window, int& width, int& height);
  void FocusOn(unsigned long window);
  // Closes the connection of the client that made the window.
  void KillClient(unsigned long window);
  void MoveResize(unsigned long window, int x, int y, int width, int height);
  // Windows of the class named anywhere in the tree, and viewable
  // override-redirect windows at its top (covers are such).
  int WindowsLeft(const std::string& resourceName);
  // A keyboard grab succeeds only when no other client holds one.
  bool KeyboardFree();
  // The window manager's check window is up and has the focus, as an EWMH
  // manager gives it when nothing else wants it at the end of its start.
  bool WindowManagerReady();

 private:
  int Count(unsigned long window, int depth, const std::string& resourceName);

  ::Display* display_;
};

}  // namespace e2e
