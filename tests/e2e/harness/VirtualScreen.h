#pragma once
// An Xvfb server on the first free display number from a starting point.
#include <string>

#include "Process.h"

namespace e2e {

class VirtualScreen {
 public:
  // BLC_E2E_DISPLAY_FIRST picks where the search starts (default 90).
  VirtualScreen(int width, int height);
  ~VirtualScreen();
  VirtualScreen(const VirtualScreen&) = delete;
  VirtualScreen& operator=(const VirtualScreen&) = delete;

  const std::string& Display() const { return display_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

 private:
  int width_, height_;
  std::string display_;
  Process server_;
};

}  // namespace e2e
