#pragma once
// A GNOME desk for X11 programs: gnome-shell headless on Wayland with
// XWayland, one or more virtual monitors, input through mutter's
// RemoteDesktop D-Bus API and screenshots through org.gnome.Shell.Screenshot
// (both need --unsafe-mode). It runs on e2e::IsolatedCompositor: as uid 65534
// in private mount, network and pid namespaces under a session bus of its
// own, so its XWayland (":0" inside) never meets the machine's other X
// displays. Needs root to start.
//
// gnome-shell starts there only with no stale /run/systemd in sight (it would
// look for a logind seat) and with a system bus: the namespace hides
// /run/systemd and a private dbus-daemon stands in as the system bus. It
// starts in the Overview; the desk closes it before it is handed out.
//
// Measured with gnome-shell 43.9 (Debian 12) and 48.7 (Debian 13): the same
// start, calls and answers in both. 48 too ends during its start-up without
// a system bus; it enables mutter's scale-monitor-framebuffer and
// xwayland-native-scaling, which change nothing at scale 1; its shell comes
// up in about 2.1 s, 43's in 1.8 s (start to the Overview closed).
#include <sys/types.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "Image.h"
#include "IsolatedCompositor.h"
#include "Process.h"

namespace e2e {

// A monitor in the stage's coordinates, as gnome-shell lays it out.
struct GnomeMonitor {
  int x = 0, y = 0, width = 0, height = 0;
};

class GnomeDesk {
 public:
  // Why the desk cannot run here ("" when it can): only a missing right to
  // make it; a missing package is the test's failure.
  static std::string Unavailable();
  // The programs the desk needs that are not installed ("" when all are).
  static std::string Missing();

  // Starts gnome-shell with a virtual monitor of each size ("1280x720"), the
  // first the primary, in a new folder under base; waits until the shell
  // answers, the Overview is closed and the input client is ready. Throws
  // std::runtime_error.
  GnomeDesk(const std::vector<std::string>& monitorSizes, const std::string& base);
  ~GnomeDesk();  // ends the desk and with it every process of it
  GnomeDesk(const GnomeDesk&) = delete;
  GnomeDesk& operator=(const GnomeDesk&) = delete;

  const std::string& Folder() const { return desk_->Folder(); }
  // A folder in it that the desk's user may write (the shell's screenshots go there).
  std::string Out() const { return Folder() + "/out"; }
  // As gnome-shell lays them out, and which one it calls primary.
  const std::vector<GnomeMonitor>& Monitors() const { return monitors_; }
  int Primary() const { return primary_; }
  void Keep() { desk_->Keep(); }

  // Copies a program into the folder, where the desk's user may run it; its path.
  std::string Install(const std::string& program);
  // Starts a program inside as the desk's user, with the shell's environment
  // (WAYLAND_DISPLAY, the session bus) and DISPLAY and XAUTHORITY of its
  // XWayland, plus env; output to logName.out and .err in the folder. The
  // Process is nsenter's, which ends with the program's status.
  Process Start(const std::vector<std::string>& argv, const std::string& logName,
                const EnvVars& env = {});
  // Runs a program inside to its end; its stdout. Throws when it fails.
  std::string Run(const std::vector<std::string>& argv,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // A method of the session bus through gdbus: its answer, as gdbus prints it.
  std::string Call(const std::string& name, const std::string& path, const std::string& method,
                   const std::vector<std::string>& arguments = {});
  // JavaScript in the shell (org.gnome.Shell.Eval); its result as text.
  std::string Eval(const std::string& script);
  // Milliseconds since the last input, as mutter counts them.
  long long IdleTime();

  // The whole stage, then one monitor of it.
  Image Shot();
  // A screenshot kept in the desk's folder under NAME (for a failure).
  std::string KeepShot(const std::string& name);
  // What the shell tells of its Overview, its top bar, the monitors it takes
  // for full screen, the focus and each window (for a failure).
  std::string ShellState();
  Image Shot(int monitor);
  // An evdev key code (30: KEY_A) pressed and released; returns once mutter
  // has it.
  void Key(int evdevCode);
  void PointerBy(double dx, double dy);
  void Click(int linuxButton);  // 272 left

  // Pids (as this process sees them) of the desk's live processes, and of
  // those among them whose first argument is program.
  std::vector<pid_t> Processes() const { return desk_->Processes(); }
  std::vector<pid_t> ProcessesOf(const std::string& program) const {
    return desk_->ProcessesOf(program);
  }

 private:
  void Boot();
  void Input(const std::string& command);

  std::unique_ptr<IsolatedCompositor> desk_;
  std::vector<std::string> sizes_;
  std::vector<GnomeMonitor> monitors_;
  int primary_ = 0;
  int inputFifo_ = -1;
  int inputAcks_ = 0;
  Process input_;
  int shots_ = 0;
};

}  // namespace e2e
