#pragma once
// A labwc desk for X11 programs (Debian 13; Debian 12 has no labwc): labwc on
// wlroots' headless backend with XWayland, on an IsolatedCompositor (private
// namespaces, uid 65534), its outputs laid out with wlr-randr, its own
// autostart file (~/.config/labwc/autostart) as a user writes it, a virtual
// pointer, keys through wtype and screenshots through grim. Needs root.
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Image.h"
#include "IsolatedCompositor.h"
#include "Process.h"

namespace e2e {

// One output in layout coordinates: HEADLESS-1 is the first, and RandR calls
// it so too (Xwayland 24).
struct LabwcOutput {
  int width = 0, height = 0;
  int x = 0, y = 0;
};

// The background swaybg paints (from the autostart file) where no window is.
constexpr Rgb kLabwcBackground{0x30, 0x50, 0xff};

class LabwcDesk {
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
  ~LabwcDesk();  // ends labwc and with it every process of the desk
  LabwcDesk(const LabwcDesk&) = delete;
  LabwcDesk& operator=(const LabwcDesk&) = delete;

  const std::string& Folder() const { return desk_->Folder(); }
  const std::vector<LabwcOutput>& Outputs() const { return outputs_; }
  static std::string OutputName(int output) { return "HEADLESS-" + std::to_string(output + 1); }
  void Keep() { desk_->Keep(); }
  std::string Log() const { return desk_->Log(); }

  std::string Install(const std::string& program) { return desk_->Install(program); }
  // Where Install put (or puts) a program of that path.
  std::string Installed(const std::string& program) const;
  Process Start(const std::vector<std::string>& argv, const std::string& logName,
                const EnvVars& env = {}) {
    return desk_->Start(argv, logName, env);
  }
  std::string Run(const std::vector<std::string>& argv,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return desk_->Run(argv, timeout);
  }

  // The output as it shows now (grim; the headless backend draws labwc's cursor).
  Image Shot(int output);
  // An xkb key name pressed and released, through the compositor (wtype).
  void Key(const std::string& keysym);
  // The pointer through the compositor, in layout coordinates; each returns
  // once labwc handled it.
  void PointerTo(int x, int y);
  void PointerBy(int dx, int dy);
  // RandR's primary as X clients see it (xrandr); XWayland flags none itself.
  void SetPrimary(int output);
  // The output RandR lists first: with no primary flagged, the saver's.
  int FirstListed();

  std::vector<pid_t> Processes() const { return desk_->Processes(); }
  std::vector<pid_t> ProcessesOf(const std::string& program) const {
    return desk_->ProcessesOf(program);
  }

 private:
  void Boot();
  void Pointer(const std::string& command);
  struct RandrMonitor {
    std::string name;
    LabwcOutput geometry;
    bool primary = false;
  };
  std::vector<RandrMonitor> RandrMonitors();
  int OutputAt(const LabwcOutput& geometry) const;

  std::vector<LabwcOutput> outputs_;
  std::unique_ptr<IsolatedCompositor> desk_;
  int pointerFifo_ = -1;
  int pointerAcks_ = 0;
  Process pointer_;
};

}  // namespace e2e
