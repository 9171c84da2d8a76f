#pragma once
// A stand-in for the X11 backend's window, for its services: it records what
// reaches it and answers the saver's questions from what the test set.
#include <string>
#include <vector>

#include "desktop/x11/WindowCalls.h"

namespace x11test {

class ScriptedWindow final : public desktop::x11::FormWindow, public desktop::x11::SaverInput {
 public:
  static constexpr desktop::Handle kHandle = 0x2a00003;

  std::vector<std::string> calls;
  desktop::Handle active = 0;  // what ActiveWindow answers; the form's once it took the focus
  int x = 0, y = 0;            // what CursorPos answers

  desktop::Handle WindowHandle() const override { return kHandle; }
  void KeepAbove(bool above) override {
    calls.push_back(above ? "KeepAbove(on)" : "KeepAbove(off)");
  }
  void HandlePendingEvents() override { calls.push_back("HandlePendingEvents"); }
  void TakeFocus() override {
    calls.push_back("TakeFocus");
    active = kHandle;
  }
  desktop::Handle ActiveWindow() const override { return active; }
  void CursorPos(int& outX, int& outY) override {
    calls.push_back("CursorPos");
    outX = x;
    outY = y;
  }
};

}  // namespace x11test
