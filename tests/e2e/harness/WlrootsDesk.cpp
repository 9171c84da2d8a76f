/*
 * Runs a wlroots compositor without hardware and drives it from outside: keys and pointer moves go
 * as text commands through a fifo to two helper clients, pictures come from grim, and the monitor
 * layout is read back with xrandr. A derived desk calls Launch with a boot function, which uses
 * WaitForWaylandDisplay, StartInput and WaitForOutputs in that order. Outputs are known by their
 * index in outputs_, and RandR's monitors are matched to them by size and place, not by name.
 */
#include "WlrootsDesk.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "CommandFifo.h"
#include "Files.h"
#include "Ppm.h"
#include "RandrMonitors.h"
#include "Wait.h"

namespace e2e {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr uid_t kUser = 65534;  // neither sway nor labwc will run as root

}  // namespace

WlrootsDesk::WlrootsDesk(std::string name, const std::vector<WlrOutput>& outputs)
    : name_(std::move(name)), outputs_(outputs) {
  // Refused before anything starts: the output count goes to wlroots, and the monitor checks
  // compare with this list.
  if (outputs_.empty()) throw Error("no output");
}

WlrootsDesk::~WlrootsDesk() {
  CloseInput();
  desk_.reset();  // ends every process of the desk, the input clients' too
  keyboard_.process.WaitExit(seconds(2));
  pointer_.process.WaitExit(seconds(2));
}

void WlrootsDesk::CloseInput() {
  for (InputClient* client : {&keyboard_, &pointer_}) {
    if (client->fifo >= 0) close(client->fifo);
    // Marking it closed makes a second call harmless. After a failed boot there are two, one in
    // Launch and one in the destructor, and closing the same number twice could hit a descriptor
    // opened since.
    client->fifo = -1;
  }
}

std::runtime_error WlrootsDesk::Error(const std::string& what) const {
  return std::runtime_error(name_ + " desk: " + what);
}

void WlrootsDesk::Launch(CompositorOptions options, const std::string& base,
                         const std::function<void()>& boot) {
  options.name = name_;
  options.user = kUser;
  // The headless backend and the pixman software renderer need neither a screen nor a GPU, and the
  // libinput setting lets the compositor start with no input device. These values replace any the
  // caller put in options.env.
  options.env["WLR_BACKENDS"] = "headless";
  options.env["WLR_RENDERER"] = "pixman";
  options.env["WLR_LIBINPUT_NO_DEVICES"] = "1";
  options.env["WLR_HEADLESS_OUTPUTS"] = std::to_string(outputs_.size());
  // Assigned before boot runs, because the boot steps work through desk_.
  desk_ = std::make_unique<IsolatedCompositor>(options, base);
  try {
    boot();
  } catch (...) {
    CloseInput();
    // Must happen before the exception leaves, since the unwinding destroys the desk.
    desk_->Keep();  // with the compositor's log
    throw;
  }
}

void WlrootsDesk::WaitForWaylandDisplay() {
  const std::string waylandDisplay = desk_->WaitForSocket(
      [](const std::string& name) {
        // A Wayland server puts a lock file beside its socket, wayland-1.lock beside wayland-1,
        // and that name must not be taken for the display.
        return name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos;
      },
      seconds(10));
  desk_->SetClientEnv("WAYLAND_DISPLAY", waylandDisplay);
}

void WlrootsDesk::StartInput() {
  StartClient(keyboard_, BLC_WLR_KEYBOARD);
  StartClient(pointer_, BLC_WLR_POINTER);
}

// Each device lives as long as the desk (sway 1.7 crashed when a pointer went
// right after a move, and XWayland takes a new keyboard's keymap afresh).
void WlrootsDesk::StartClient(InputClient& client, const std::string& program) {
  const std::string fifo = Folder() + "/" + client.name + ".fifo";
  client.fifo = OpenCommandFifo(fifo, kUser);
  client.process = Start({Install(program), fifo}, client.name);
  const std::string out = Folder() + "/" + client.name + ".out";
  // The second look at Exited catches a client that wrote "ready" and then ended, which the wait
  // alone would take for a success.
  if (!WaitUntil([&] { return ReadFile(out) == "ready\n" || client.process.Exited(); },
                 seconds(10)) ||
      client.process.Exited()) {
    throw Error("the " + client.name +
                " did not start: " + ReadFile(Folder() + "/" + client.name + ".err"));
  }
}

void WlrootsDesk::Tell(InputClient& client, const std::string& command) {
  SendAcknowledged(client.fifo, client.acks, command, Folder() + "/" + client.name + ".out",
                   Folder() + "/" + client.name + ".err", name_ + " desk's " + client.name);
}

void WlrootsDesk::WaitForOutputs() {
  // XWayland starts with the first X client.
  desk_->WaitForX(seconds(10));
  // Both the count and the places must fit: at first XWayland may list fewer monitors than there
  // are outputs, or list one before it has its final size or position.
  const auto everyOutput = [&] {
    const std::vector<RandrMonitor> monitors = RandrMonitors();
    if (monitors.size() != outputs_.size()) return false;
    for (const RandrMonitor& m : monitors) {
      if (OutputAt(m.geometry) < 0) return false;
    }
    return true;
  };
  if (!WaitUntil(everyOutput, seconds(10), milliseconds(50))) {
    throw Error("XWayland does not report the outputs: " + Run({"xrandr", "--listmonitors"}));
  }
}

Image WlrootsDesk::Shot(int output) {
  // The final "-" sends the picture to standard output, which Run returns as the text that ReadPpm
  // parses.
  return ReadPpm(Run({"grim", "-t", "ppm", "-o", OutputName(output), "-"}));
}

void WlrootsDesk::Key(const std::string& keysym) { Tell(keyboard_, "key " + keysym); }

std::vector<std::string> WlrootsDesk::KeysAsXReadsThem(const std::vector<std::string>& keys) {
  // wlroots 0.20 now and then never shows a new X window as a view, and so
  // never focuses it: such a window is given up, and another one made.
  Process xev;
  std::string log;
  bool focused = false;
  for (int attempt = 1; attempt <= 3 && !focused; ++attempt) {
    // An xev left from an earlier attempt or call could hold the focus and swallow the keys meant
    // for the new window.
    for (const pid_t pid : ProcessesOf("xev")) ::kill(pid, SIGKILL);
    const std::string name = "xev-keys-" + std::to_string(attempt);
    xev = Start({"xev", "-name", "blc-keys", "-event", "keyboard", "-event", "focus"}, name);
    log = Folder() + "/" + name + ".out";
    focused = WaitUntil([&] { return ReadFile(log).find("FocusIn event") != std::string::npos; },
                        seconds(3));
    if (!focused) std::printf("[%s] xev's window %d was not focused\n", name_.c_str(), attempt);
  }
  if (!focused) throw Error("no xev window got the focus: " + ReadFile(log));
  // Sent only after the FocusIn, since keys typed earlier would go to no window or to another one.
  for (const std::string& key : keys) Key(key);
  // "KeyPress event, serial 28, …\n    state 0x0, keycode 38 (keysym 0x61, a), …"
  std::vector<std::string> read;
  // The whole log is parsed again at each poll, hence the clear. On a time-out the keys read so
  // far are returned without an error, so the result can be shorter than keys.
  WaitUntil(
      [&] {
        read.clear();
        const std::string seen = ReadFile(log);
        for (std::size_t at = seen.find("KeyPress event"); at != std::string::npos;
             at = seen.find("KeyPress event", at + 1)) {
          const std::size_t sym = seen.find("(keysym ", at);
          // A failed find gives npos, and a search starting there fails too, so an event cut off
          // anywhere ends up in the check below.
          const std::size_t name = seen.find(", ", sym);
          const std::size_t end = seen.find(')', name);
          if (sym == std::string::npos || name == std::string::npos || end == std::string::npos) {
            return false;  // not written out yet
          }
          // Skips the comma and the space: "(keysym 0x61, a)" gives "a".
          read.push_back(seen.substr(name + 2, end - name - 2));
        }
        return read.size() >= keys.size();
      },
      seconds(5), milliseconds(20));
  return read;
}

void WlrootsDesk::PointerTo(int x, int y) {
  int width = 0, height = 0;
  // The position is sent with the extent of the whole layout, measured from 0,0 to the farthest
  // right and bottom edges. Outputs of 1024x768 at 0,0 and 1280x1024 at 1024,0 make 2304 by 1024,
  // so x 1100 lies on the second one.
  for (const WlrOutput& o : outputs_) {
    width = std::max(width, o.x + o.width);
    height = std::max(height, o.y + o.height);
  }
  Tell(pointer_, "to " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) +
                     " " + std::to_string(height));
}

void WlrootsDesk::PointerBy(int dx, int dy) {
  Tell(pointer_, "move " + std::to_string(dx) + " " + std::to_string(dy));
}

void WlrootsDesk::Click(int linuxButton) { Tell(pointer_, "click " + std::to_string(linuxButton)); }

void WlrootsDesk::Wheel(int steps) { Tell(pointer_, "wheel " + std::to_string(steps)); }

void WlrootsDesk::SetPrimary(int output) {
  if (output < 0) {
    Run({"xrandr", "--noprimary"});
  } else {
    // xrandr only warns of an output it does not know, and succeeds.
    Run({"xrandr", "--output", RandrName(output), "--primary"});
  }
  for (const RandrMonitor& m : RandrMonitors()) {
    // Read back because xrandr's success proves nothing here. For output 1 of two, the monitor at
    // output 1 must be flagged and the one at output 0 must not. For a negative output, no monitor
    // at a known place may be flagged.
    if (m.primary != (OutputAt(m.geometry) == output)) {
      throw Error("xrandr did not set the primary: " + m.name +
                  (m.primary ? " is flagged" : " is not flagged"));
    }
  }
}

std::vector<WlrootsDesk::RandrMonitor> WlrootsDesk::RandrMonitors() {
  std::vector<RandrMonitor> monitors;
  // Inside the class the plain name means the nested RandrMonitor, so the parser's type needs its
  // namespace. The copy puts the four numbers into a WlrOutput that OutputAt can compare.
  for (const e2e::RandrMonitor& listed : ParseListMonitors(Run({"xrandr", "--listmonitors"}))) {
    monitors.push_back(
        {listed.name, {listed.width, listed.height, listed.x, listed.y}, listed.primary});
  }
  return monitors;
}

// All four numbers must be equal, and the first match wins if two outputs share them. The result
// is -1 when none fits, which WaitForOutputs takes as not ready yet.
int WlrootsDesk::OutputAt(const WlrOutput& geometry) const {
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    const WlrOutput& o = outputs_[i];
    if (o.width == geometry.width && o.height == geometry.height && o.x == geometry.x &&
        o.y == geometry.y) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

// The index can be -1 when the first monitor lies where no output does; only an empty list throws.
int WlrootsDesk::FirstListed() {
  const std::vector<RandrMonitor> monitors = RandrMonitors();
  if (monitors.empty()) throw Error("RandR lists no monitor");
  return OutputAt(monitors.front().geometry);
}

// By the place: XWayland's names differ between its releases.
std::string WlrootsDesk::RandrName(int output) {
  // Asks xrandr afresh at each call, so no name is kept that could go stale.
  for (const RandrMonitor& m : RandrMonitors()) {
    if (OutputAt(m.geometry) == output) return m.name;
  }
  throw Error("RandR has no monitor where " + OutputName(output) + " is");
}

}  // namespace e2e
