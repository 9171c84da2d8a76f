#pragma once
// A window manager as sway 1.10's XWayland one behaves until sway has shown a
// new window: it gives the X focus back to the window sway has focused, none
// yet, so every focus the window takes is set to None at once; then sway
// focuses the window itself. A window sway never showed is refused for good,
// until it is mapped anew.
#include <chrono>
#include <string>

typedef struct _XDisplay Display;

namespace e2e {

class FocusRefuser {
 public:
  // Watches the root for the next managed window from now on.
  explicit FocusRefuser(const std::string& display);
  ~FocusRefuser();
  FocusRefuser(const FocusRefuser&) = delete;
  FocusRefuser& operator=(const FocusRefuser&) = delete;

  // From the map of the next window that is not override-redirect, refuses
  // it the focus for refusing, then gives it the focus; how often it refused.
  // Throws when no window is mapped within timeout.
  int Refuse(std::chrono::milliseconds refusing, std::chrono::milliseconds timeout);
  // The same until the window is unmapped and mapped again; throws when that
  // does not come within timeout.
  int RefuseUntilMappedAgain(std::chrono::milliseconds timeout);

 private:
  int Run(std::chrono::milliseconds refusing, bool untilMappedAgain,
          std::chrono::milliseconds timeout);

  ::Display* display_;
};

}  // namespace e2e
