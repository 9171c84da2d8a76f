#pragma once
// A Wayland desk for X11 programs: sway on its headless backend with XWayland,
// one or more outputs, a virtual keyboard and pointer, screenshots through
// grim, on an IsolatedCompositor (private namespaces, uid 65534: sway
// refuses root). Needs root to start. What it shares with the other wlroots
// desks is WlrootsDesk's; swaymsg and sway's focus are its own.
#include <string>
#include <vector>

#include "Image.h"
#include "WlrootsDesk.h"

namespace e2e {

using SwayOutput = WlrOutput;

// The background every output shows where no window is.
constexpr Rgb kSwayBackground{0x30, 0x50, 0xff};

class SwayDesk : public WlrootsDesk {
 public:
  // Why the desk cannot run on this machine ("" when it can).
  static std::string Unavailable();

  // Starts sway in a new folder under base and waits until XWayland reports
  // every output and the pointer is ready; throws std::runtime_error.
  SwayDesk(const std::vector<SwayOutput>& outputs, const std::string& base);

  // swaymsg with these arguments; its answer.
  std::string Sway(const std::vector<std::string>& arguments);
  // sway's focus, which decides where a new managed window goes; the pointer
  // stays where it is (a move of the pointer onto an output focuses it).
  void FocusOutput(int output);

 private:
  void Boot();  // after sway's start: its sockets, the pointer, XWayland
};

}  // namespace e2e
