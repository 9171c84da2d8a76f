#pragma once
// What the wlroots desks (sway, labwc) share: a compositor on wlroots'
// headless backend with XWayland on an IsolatedCompositor (uid 65534: neither
// runs as root), its outputs, screenshots through grim, the virtual keyboard
// and pointer our own clients drive, and RandR as X clients see it.
// SwayDesk and LabwcDesk start their compositor and keep what differs.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Image.h"
#include "IsolatedCompositor.h"
#include "Process.h"

namespace e2e {

// One output in layout coordinates: HEADLESS-1 is the first. XWayland names
// it XWAYLAND0 (Xwayland 22) or HEADLESS-1 (Xwayland 24) in RandR.
struct WlrOutput {
  int width = 0, height = 0;
  int x = 0, y = 0;
};

class WlrootsDesk {
 public:
  WlrootsDesk(const WlrootsDesk&) = delete;
  WlrootsDesk& operator=(const WlrootsDesk&) = delete;

  // The desk's folder: the same path inside and outside, readable by the desk's user.
  const std::string& Folder() const { return desk_->Folder(); }
  const std::vector<WlrOutput>& Outputs() const { return outputs_; }
  static std::string OutputName(int output) { return "HEADLESS-" + std::to_string(output + 1); }
  // Keeps the folder after the end (logs, screenshots).
  void Keep() { desk_->Keep(); }
  std::string Log() const { return desk_->Log(); }

  // Copies a program into the folder, where the desk's user may run it; its path.
  std::string Install(const std::string& program) { return desk_->Install(program); }
  // Starts a program inside, as the desk's user, with the desk's environment
  // plus env. The Process is nsenter's, which ends with the program's status.
  // Output goes to logName.out and logName.err in the folder.
  Process Start(const std::vector<std::string>& argv, const std::string& logName,
                const EnvVars& env = {}) {
    return desk_->Start(argv, logName, env);
  }
  // Runs a program inside to its end; its stdout. Throws when it fails.
  std::string Run(const std::vector<std::string>& argv,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
    return desk_->Run(argv, timeout);
  }

  // The output as it shows now, pointer included (the headless backend draws
  // the compositor's cursor into grim's shot).
  Image Shot(int output);
  // An xkb key name (a, Escape, Shift_L) pressed and released, through the
  // compositor, on the key it has in the compositor's keymap. Returns once
  // the compositor handled it.
  void Key(const std::string& keysym);
  // The pointer, in layout coordinates. Each returns once the compositor handled it.
  void PointerTo(int x, int y);
  void PointerBy(int dx, int dy);
  void Click(int linuxButton);  // 272 left, 273 right, 274 middle
  void Wheel(int steps);        // negative: up
  // Each key typed (Key) into an xev window of its own once X has given it
  // the focus; the keysyms xev read for the presses, in order. What an X
  // client takes each key for.
  std::vector<std::string> KeysAsXReadsThem(const std::vector<std::string>& keys);
  // RandR's primary as X clients see it; -1 for none. XWayland flags none
  // itself, and keeps one only while it runs.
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

 protected:
  // name goes into every error ("sway", "labwc").
  WlrootsDesk(std::string name, const std::vector<WlrOutput>& outputs);
  ~WlrootsDesk();  // ends the compositor and with it every process of the desk

  // Starts the compositor with options (its user and the headless backend's
  // environment added) in a new folder under base, then boot; when boot
  // throws, keeps the folder with the compositor's log and throws on.
  void Launch(CompositorOptions options, const std::string& base,
              const std::function<void()>& boot);
  IsolatedCompositor& Compositor() { return *desk_; }
  // The compositor's Wayland socket, once it is there, in the clients' environment.
  void WaitForWaylandDisplay();
  // The keyboard's and the pointer's clients, started inside; returns once
  // both are ready.
  void StartInput();
  // Waits until XWayland reports every output where it was put.
  void WaitForOutputs();
  // The error every throw of the desk carries: "<name> desk: what".
  std::runtime_error Error(const std::string& what) const;

 private:
  // A client of ours that drives one input device for the desk's life,
  // through a FIFO (CommandFifo.h).
  struct InputClient {
    explicit InputClient(std::string logName) : name(std::move(logName)) {}
    std::string name;  // its logs' and FIFO's name: "keyboard", "pointer"
    int fifo = -1;
    int acks = 0;
    Process process;
  };
  void StartClient(InputClient& client, const std::string& program);
  void Tell(InputClient& client, const std::string& command);
  void CloseInput();
  struct RandrMonitor {
    std::string name;
    WlrOutput geometry;
    bool primary = false;
  };
  std::vector<RandrMonitor> RandrMonitors();  // in RandR's order
  int OutputAt(const WlrOutput& geometry) const;

  std::string name_;
  std::vector<WlrOutput> outputs_;
  std::unique_ptr<IsolatedCompositor> desk_;
  InputClient keyboard_{"keyboard"}, pointer_{"pointer"};
};

}  // namespace e2e
