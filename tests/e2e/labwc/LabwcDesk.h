#pragma once
// A labwc desk for X11 programs (Debian 13; Debian 12 has no labwc): labwc on
// wlroots' headless backend with XWayland, on an IsolatedCompositor (private
// namespaces, uid 65534), its outputs laid out with wlr-randr, its own
// autostart file (~/.config/labwc/autostart) as a user writes it, a virtual
// keyboard and pointer, and screenshots through grim. Needs root.
#include <string>
#include <vector>

#include "Image.h"
#include "WlrootsDesk.h"

namespace e2e {

// RandR calls HEADLESS-1 so too (Xwayland 24).
using LabwcOutput = WlrOutput;

// The background swaybg paints (from the autostart file) where no window is.
constexpr Rgb kLabwcBackground{0x30, 0x50, 0xff};

class LabwcDesk : public WlrootsDesk {
 public:
  // Why the desk cannot run here: "" when it can. A release without labwc
  // (Debian 12) is a reason; a missing program on one that has it is not,
  // and is named by Missing() instead.
  static std::string Unavailable();
  static std::string Missing();

  // Starts labwc in a new folder under base, with programs copied into the
  // folder's bin/ first (first in the PATH of the autostart file's commands,
  // as the package's /usr/bin is for a user) and autostart's lines after the
  // background's in its autostart file; lays the outputs out and waits until
  // XWayland reports each of them. Throws std::runtime_error.
  // rc, when given, is labwc's rc.xml.
  LabwcDesk(const std::vector<LabwcOutput>& outputs, const std::string& base,
            const std::string& autostart = "", const std::vector<std::string>& programs = {},
            const std::string& rc = "");

  // Where Install put (or puts) a program of that path.
  std::string Installed(const std::string& program) const;

 private:
  void Boot();  // after labwc's start: its socket, the layout, the pointer, XWayland
};

}  // namespace e2e
