#include "IdleRig.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <sys/stat.h>

#include <chrono>
#include <csignal>
#include <cstddef>
#include <optional>
#include <stdexcept>

#include "Files.h"
#include "HackRun.h"
#include "Wait.h"

namespace e2e {

namespace {

using std::chrono::seconds;

// A window manager that follows EWMH names its check window on the root.
// One that ended leaves its name behind: cleared before the next starts.
void ForgetWindowManager(const std::string& display) {
  ::Display* connection = XOpenDisplay(display.c_str());
  if (!connection) throw std::runtime_error("cannot open " + display);
  // Were the old property left, the wait for the next window manager would succeed at once.
  // XCloseDisplay sends the queued request before it closes.
  XDeleteProperty(connection, DefaultRootWindow(connection),
                  XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False));
  XCloseDisplay(connection);
}

bool WindowManagerAnnounced(const std::string& display) {
  ::Display* connection = XOpenDisplay(display.c_str());
  // Counts as not announced, so the caller's wait simply tries again.
  if (!connection) return false;
  const Atom check = XInternAtom(connection, "_NET_SUPPORTING_WM_CHECK", False);
  Atom type = None;
  int format = 0;
  unsigned long items = 0, after = 0;
  unsigned char* data = nullptr;
  // A missing property also returns Success, with type None and no items, so the type and the
  // count decide.
  const bool found =
      XGetWindowProperty(connection, DefaultRootWindow(connection), check, 0, 1, False, XA_WINDOW,
                         &type, &format, &items, &after, &data) == Success &&
      type == XA_WINDOW && items == 1;
  if (data) XFree(data);
  XCloseDisplay(connection);
  return found;
}

// Whether the window manager runs its loop yet: it adopts (reparents) a new
// window of ours. openbox announces itself before that, and a window mapped
// while it still starts up is never adopted: each probe gets a second.
bool AdoptsAWindow(const std::string& display) {
  ::Display* connection = XOpenDisplay(display.c_str());
  if (!connection) return false;
  const Window root = DefaultRootWindow(connection);
  bool adopted = false;
  // A new window for each probe, as one missed during the start stays unadopted; with a second
  // each, this gives up after about 15 s.
  for (int probes = 0; probes < 15 && !adopted; ++probes) {
    const Window probe = XCreateSimpleWindow(connection, root, 0, 0, 10, 10, 0, 0, 0);
    XMapWindow(connection, probe);
    // The server must have handled the map before the tree is asked for.
    XSync(connection, False);
    adopted = WaitUntil(
        [&] {
          Window rootOut = None, parent = None, *children = nullptr;
          unsigned count = 0;
          if (!XQueryTree(connection, probe, &rootOut, &parent, &children, &count)) return false;
          if (children) XFree(children);
          // An unmanaged window stays a direct child of the root; reparenting puts a frame's
          // window in between.
          return parent != root;
        },
        seconds(1), std::chrono::milliseconds(20));
    // Destroyed whether adopted or not, so no probe stays on the screen the tests look at.
    XDestroyWindow(connection, probe);
    XSync(connection, False);
  }
  XCloseDisplay(connection);
  return adopted;
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  // Settings without the expected text stop the test here, rather than let openbox run with
  // another placement than the one asked for. Only the first match is replaced.
  if (at == std::string::npos) throw std::runtime_error("openbox settings lack " + from);
  return text.replace(at, from.size(), to);
}

void Stop(Process& process) {
  process.Signal(SIGTERM);
  // SIGTERM gets 5 s to work before the process is killed.
  if (!process.WaitExit(seconds(5))) process.Kill();
}

}  // namespace

Openbox::Openbox(const std::string& display, const std::string& folder,
                 const std::string& placementMonitor) {
  // A home of its own, so no settings of the machine's user take part.
  const std::string home = folder + "/openbox-home";
  mkdir(home.c_str(), 0755);
  const std::string settings = home + "/rc.xml";
  WriteFile(settings, Replaced(ReadFile("/etc/xdg/openbox/rc.xml"), "<monitor>Primary</monitor>",
                               "<monitor>" + placementMonitor + "</monitor>"));
  // Has to come before the start: later it could delete the new openbox's own announcement.
  ForgetWindowManager(display);
  SpawnOptions options;
  options.argv = {"openbox", "--sm-disable", "--config-file", settings};
  options.env = {{"DISPLAY", display}, {"HOME", home}, {"XDG_CONFIG_HOME", home}};
  options.stdoutPath = options.stderrPath = folder + "/openbox.log";
  process_ = Process(options);
  // An exit ends the wait too, so a failed start is reported without using up the 15 s. Exited is
  // asked again afterwards to tell the two outcomes apart.
  if (!WaitUntil([&] { return process_.Exited() || WindowManagerAnnounced(display); }, seconds(15),
                 std::chrono::milliseconds(50)) ||
      process_.Exited()) {
    throw std::runtime_error("openbox did not start: " + ReadFile(folder + "/openbox.log"));
  }
  if (!AdoptsAWindow(display)) {
    throw std::runtime_error("openbox manages no window: " + ReadFile(folder + "/openbox.log"));
  }
}

Openbox::~Openbox() { Stop(process_); }

// The bus comes first and must have its socket before the service starts, since the service is
// given its address.
StandInLogind::StandInLogind(const std::string& folder) : log_(folder + "/logind.log") {
  const std::string socket = folder + "/system_bus_socket";
  address_ = "unix:path=" + socket;
  SpawnOptions bus;
  // The session bus's policy lets the stand-in own the login manager's name.
  bus.argv = {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=" + address_};
  bus.stdoutPath = bus.stderrPath = folder + "/bus.log";
  bus_ = Process(bus);
  if (!WaitUntil([&] { return bus_.Exited() || FileExists(socket); }, seconds(10)) ||
      bus_.Exited()) {
    throw std::runtime_error("the private bus did not start: " + ReadFile(folder + "/bus.log"));
  }
  SpawnOptions service;
  // Debian's interpreter, which has the D-Bus and GLib modules.
  service.argv = {"/usr/bin/python3", BLC_LOGIND_STANDIN, address_, log_};
  service.stdoutPath = service.stderrPath = folder + "/logind.err";
  service_ = Process(service);
  // The service writes its ready line to the same log that Calls returns, so that line stands
  // among the calls.
  if (!WaitUntil([&] { return service_.Exited() || Calls().find("ready\n") != std::string::npos; },
                 seconds(15), std::chrono::milliseconds(50)) ||
      service_.Exited()) {
    throw std::runtime_error("the stand-in login manager did not start: " +
                             ReadFile(folder + "/logind.err"));
  }
}

StandInLogind::~StandInLogind() {
  // The reverse of the start: the service ends while its bus still runs.
  Stop(service_);
  Stop(bus_);
}

std::string StandInLogind::Calls() const { return ReadFile(log_); }

std::string ShellQuoted(const std::string& word) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so each one closes the quoting, adds an
  // escaped quote and opens it again: it's becomes 'it'\''s'. An empty word becomes '', which the
  // shell still passes as an argument.
  for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

}  // namespace e2e
