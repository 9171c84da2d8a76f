#include "SwayDesk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "Files.h"
#include "Ppm.h"
#include "RandrMonitors.h"
#include "Wait.h"

namespace e2e {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr uid_t kUser = 65534;  // sway will not run as root

int Count(const std::string& text, const std::string& line) {
  int n = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
    ++n;
  }
  return n;
}

}  // namespace

std::string SwayDesk::Unavailable() {
  const std::string isolated = IsolatedCompositor::Unavailable();
  if (!isolated.empty()) return isolated;
  for (const char* program : {"sway", "swaymsg", "swaybg", "swayidle", "Xwayland", "grim", "wtype",
                              "xrandr", "xev", "xdpyinfo"}) {
    if (!OnPath(program)) return std::string(program) + " is not installed";
  }
  return "";
}

SwayDesk::SwayDesk(const std::vector<SwayOutput>& outputs, const std::string& base)
    : outputs_(outputs) {
  if (outputs_.empty()) throw std::runtime_error("sway desk: no output");
  CompositorOptions options;
  options.name = "sway";
  options.user = kUser;
  // mouse_warping none: a change of focus leaves the pointer where it is, so
  // the two can be set apart, as a keyboard user does.
  std::string config =
      "xwayland enable\ndefault_border none\nmouse_warping none\n"
      "output * bg #3050ff solid_color\n";
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    const SwayOutput& o = outputs_[i];
    config += "output " + OutputName(static_cast<int>(i)) + " resolution " +
              std::to_string(o.width) + "x" + std::to_string(o.height) + " position " +
              std::to_string(o.x) + " " + std::to_string(o.y) + "\n";
  }
  options.files["sway.config"] = config;
  options.argv = {"sway", "-c", "sway.config", "-d"};
  options.env = {{"WLR_BACKENDS", "headless"},
                 {"WLR_RENDERER", "pixman"},
                 {"WLR_LIBINPUT_NO_DEVICES", "1"},
                 {"WLR_HEADLESS_OUTPUTS", std::to_string(outputs_.size())}};
  desk_ = std::make_unique<IsolatedCompositor>(options, base);
  try {
    Boot();
  } catch (...) {
    Stop();
    desk_->Keep();  // with sway's log
    throw;
  }
}

void SwayDesk::Boot() {
  // sway names its sockets itself, whatever WAYLAND_DISPLAY says.
  const std::string swaySocket = desk_->WaitForSocket(
      [](const std::string& name) { return name.rfind("sway-ipc.", 0) == 0; }, seconds(10));
  const std::string waylandDisplay = desk_->WaitForSocket(
      [](const std::string& name) {
        return name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos;
      },
      seconds(10));
  desk_->SetClientEnv("SWAYSOCK", desk_->RuntimeDir() + "/" + swaySocket);
  desk_->SetClientEnv("WAYLAND_DISPLAY", waylandDisplay);
  const bool answers = WaitUntil(
      [&] {
        Process version(SpawnOptions{desk_->Inside({"swaymsg", "-t", "get_version"}, {}), {}});
        return version.WaitExit(seconds(2)) == 0;
      },
      seconds(10), milliseconds(20));
  if (!answers) throw std::runtime_error("sway desk: swaymsg gets no answer");

  // The pointer's device lives as long as the desk; its commands go through a FIFO.
  const std::string fifo = Folder() + "/pointer.fifo";
  if (mkfifo(fifo.c_str(), 0600) != 0 || chown(fifo.c_str(), kUser, kUser) != 0) {
    throw std::runtime_error("sway desk: mkfifo: " + std::string(std::strerror(errno)));
  }
  pointerFifo_ = open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // O_RDWR: no wait for the reader
  pointer_ = Start({Install(BLC_SWAY_POINTER), fifo}, "pointer");
  if (!WaitUntil(
          [&] { return ReadFile(Folder() + "/pointer.out") == "ready\n" || pointer_.Exited(); },
          seconds(10)) ||
      pointer_.Exited()) {
    throw std::runtime_error("sway desk: the pointer did not start: " +
                             ReadFile(Folder() + "/pointer.err"));
  }

  // XWayland starts with the first X client; wait until it reports every output.
  desk_->WaitForX(seconds(10));
  const std::string monitors = "Monitors: " + std::to_string(outputs_.size());
  const auto everyOutput = [&] { return Run({"xrandr", "--listmonitors"}).find(monitors) == 0; };
  if (!WaitUntil(everyOutput, seconds(10), milliseconds(50))) {
    throw std::runtime_error("sway desk: XWayland does not report " + monitors);
  }
}

void SwayDesk::Stop() noexcept {
  if (pointerFifo_ >= 0) close(pointerFifo_);
  pointerFifo_ = -1;
}

SwayDesk::~SwayDesk() {
  Stop();
  desk_.reset();  // ends every process of the desk, the pointer's too
  pointer_.WaitExit(seconds(2));
}

std::string SwayDesk::Install(const std::string& program) { return desk_->Install(program); }

Process SwayDesk::Start(const std::vector<std::string>& argv, const std::string& logName,
                        const EnvVars& env) {
  return desk_->Start(argv, logName, env);
}

std::string SwayDesk::Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  return desk_->Run(argv, timeout);
}

std::string SwayDesk::Sway(const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"swaymsg"};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  return Run(argv);
}

Image SwayDesk::Shot(int output) {
  return ReadPpm(Run({"grim", "-t", "ppm", "-o", OutputName(output), "-"}));
}

void SwayDesk::Key(const std::string& keysym) {
  // wtype loses a key press that comes before its keymap has settled; a
  // short sleep first lets every one arrive.
  Run({"wtype", "-s", "20", "-k", keysym});
}

void SwayDesk::Pointer(const std::string& command) {
  const std::string line = command + "\n";
  if (write(pointerFifo_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    throw std::runtime_error("sway desk: pointer command not sent");
  }
  ++pointerAcks_;
  const std::string out = Folder() + "/pointer.out";
  if (!WaitUntil([&] { return Count(ReadFile(out), "ok\n") >= pointerAcks_; }, seconds(5),
                 milliseconds(2))) {
    throw std::runtime_error("sway desk: pointer did not do \"" + command +
                             "\": " + ReadFile(Folder() + "/pointer.err"));
  }
}

void SwayDesk::PointerTo(int x, int y) {
  int width = 0, height = 0;
  for (const SwayOutput& o : outputs_) {
    width = std::max(width, o.x + o.width);
    height = std::max(height, o.y + o.height);
  }
  Pointer("to " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
          std::to_string(height));
}

void SwayDesk::PointerBy(int dx, int dy) {
  Pointer("move " + std::to_string(dx) + " " + std::to_string(dy));
}

void SwayDesk::Click(int linuxButton) { Pointer("click " + std::to_string(linuxButton)); }

void SwayDesk::Wheel(int steps) { Pointer("wheel " + std::to_string(steps)); }

void SwayDesk::FocusOutput(int output) { Sway({"focus", "output", OutputName(output)}); }

void SwayDesk::SetPrimary(int output) {
  if (output < 0) {
    Run({"xrandr", "--noprimary"});
  } else {
    // xrandr only warns of an output it does not know, and succeeds.
    Run({"xrandr", "--output", RandrName(output), "--primary"});
  }
  for (const RandrMonitor& m : RandrMonitors()) {
    if (m.primary != (OutputAt(m.geometry) == output)) {
      throw std::runtime_error("sway desk: xrandr did not set the primary: " + m.name +
                               (m.primary ? " is flagged" : " is not flagged"));
    }
  }
}

std::vector<SwayDesk::RandrMonitor> SwayDesk::RandrMonitors() {
  std::vector<RandrMonitor> monitors;
  for (const e2e::RandrMonitor& listed : ParseListMonitors(Run({"xrandr", "--listmonitors"}))) {
    monitors.push_back(
        {listed.name, {listed.width, listed.height, listed.x, listed.y}, listed.primary});
  }
  return monitors;
}

int SwayDesk::OutputAt(const SwayOutput& geometry) const {
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    const SwayOutput& o = outputs_[i];
    if (o.width == geometry.width && o.height == geometry.height && o.x == geometry.x &&
        o.y == geometry.y) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

int SwayDesk::FirstListed() {
  const std::vector<RandrMonitor> monitors = RandrMonitors();
  if (monitors.empty()) throw std::runtime_error("sway desk: RandR lists no monitor");
  return OutputAt(monitors.front().geometry);
}

// By the place: XWayland's names differ between its releases.
std::string SwayDesk::RandrName(int output) {
  for (const RandrMonitor& m : RandrMonitors()) {
    if (OutputAt(m.geometry) == output) return m.name;
  }
  throw std::runtime_error("sway desk: RandR has no monitor where " + OutputName(output) + " is");
}

}  // namespace e2e
