#pragma once
// A Wayland desk for X11 programs: sway on its headless backend with XWayland,
// one or more outputs, a virtual pointer, keys through wtype and screenshots
// through grim, on an IsolatedCompositor (private namespaces, uid 65534: sway
// refuses root). Needs root to start.
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Image.h"
#include "IsolatedCompositor.h"
#include "Process.h"

namespace e2e {

// One output in layout coordinates: HEADLESS-1 is the first. XWayland names
// it XWAYLAND0 (Xwayland 22) or HEADLESS-1 (Xwayland 24) in RandR.
struct SwayOutput {
  int width = 0, height = 0;
  int x = 0, y = 0;
};

// The background every output shows where no window is.
constexpr Rgb kSwayBackground{0x30, 0x50, 0xff};

class SwayDesk {
 public:
  // Why the desk cannot run on this machine ("" when it can).
  static std::string Unavailable();

  // Starts sway in a new folder under base and waits until XWayland reports
  // every output and the pointer is ready; throws std::runtime_error.
  SwayDesk(const std::vector<SwayOutput>& outputs, const std::string& base);
  ~SwayDesk();  // ends sway and with it every process of the desk
  SwayDesk(const SwayDesk&) = delete;
  SwayDesk& operator=(const SwayDesk&) = delete;

  // The desk's folder: the same path inside and outside, readable by the desk's user.
  const std::string& Folder() const { return desk_->Folder(); }
  const std::vector<SwayOutput>& Outputs() const { return outputs_; }
  static std::string OutputName(int output) { return "HEADLESS-" + std::to_string(output + 1); }
  // Keeps the folder after the end (logs, screenshots).
  void Keep() { desk_->Keep(); }

  // Copies a program into the folder, where the desk's user may run it; its path.
  std::string Install(const std::string& program);
  // Starts a program inside, as the desk's user, with the desk's environment
  // plus env. The Process is nsenter's, which ends with the program's status.
  // Output goes to logName.out and logName.err in the folder.
  Process Start(const std::vector<std::string>& argv, const std::string& logName,
                const EnvVars& env = {});
  // Runs a program inside to its end; its stdout. Throws when it fails.
  std::string Run(const std::vector<std::string>& argv,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // swaymsg with these arguments; its answer.
  std::string Sway(const std::vector<std::string>& arguments);

  // The output as it shows now, pointer included (grim draws sway's cursor).
  Image Shot(int output);
  // An xkb key name (a, Escape, Shift_L) pressed and released.
  void Key(const std::string& keysym);
  // The pointer, in layout coordinates. Each returns once sway handled it.
  void PointerTo(int x, int y);
  void PointerBy(int dx, int dy);
  void Click(int linuxButton);  // 272 left, 273 right, 274 middle
  void Wheel(int steps);        // negative: up
  // sway's focus, which decides where a new managed window goes; the pointer
  // stays where it is (a move of the pointer onto an output focuses it).
  void FocusOutput(int output);
  // RandR's primary as X clients see it; -1 for none. XWayland keeps it only
  // while it runs: lazily started, Xwayland 24 ends 10 s after its last client.
  void SetPrimary(int output);
  // The output RandR lists first: with no primary flagged, the saver's.
  int FirstListed();
  // The output's name in RandR (XWAYLAND0 or HEADLESS-1, by XWayland's release).
  std::string RandrName(int output);

  // Pids (as this process sees them) of the desk's live processes, and of
  // those among them whose first argument is program.
  std::vector<pid_t> Processes() const { return desk_->Processes(); }
  std::vector<pid_t> ProcessesOf(const std::string& program) const {
    return desk_->ProcessesOf(program);
  }

 private:
  void Boot();           // after sway's start: its sockets, the pointer, XWayland
  void Stop() noexcept;  // the pointer's end; the desk's is desk_'s
  void Pointer(const std::string& command);
  struct RandrMonitor {
    std::string name;
    SwayOutput geometry;
    bool primary = false;
  };
  std::vector<RandrMonitor> RandrMonitors();  // in RandR's order
  int OutputAt(const SwayOutput& geometry) const;

  std::vector<SwayOutput> outputs_;
  std::unique_ptr<IsolatedCompositor> desk_;
  int pointerFifo_ = -1;
  int pointerAcks_ = 0;
  Process pointer_;
};

}  // namespace e2e
