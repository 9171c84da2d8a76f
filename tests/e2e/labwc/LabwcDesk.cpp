#include "LabwcDesk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <initializer_list>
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

constexpr uid_t kUser = 65534;  // labwc, like sway, will not run as root

// An 8x8 PNG of kLabwcBackground, tiled by swaybg. Its solid_color mode
// draws a one-pixel buffer scaled to the output, which labwc's pixman renderer
// filters into a gradient that is the colour only at the centre.
const char kBackgroundPng[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52"
    "\x00\x00\x00\x08\x00\x00\x00\x08\x08\x02\x00\x00\x00\x4b\x6d\x29"
    "\xdc\x00\x00\x00\x11\x49\x44\x41\x54\x78\xda\x63\x30\x08\xf8\x8f"
    "\x15\x31\x0c\x2d\x09\x00\x36\x33\x5f\xc1\x93\x23\xec\x9d\x00\x00"
    "\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

int Count(const std::string& text, const std::string& line) {
  int n = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
    ++n;
  }
  return n;
}

}  // namespace

std::string LabwcDesk::Unavailable() {
  const std::string isolated = IsolatedCompositor::Unavailable();
  if (!isolated.empty()) return isolated;
  if (Release() == "debian 12") return "Debian 12 has no labwc";
  return "";
}

std::string LabwcDesk::Missing() {
  for (const char* program : {"labwc", "wlr-randr", "swaybg", "swayidle", "Xwayland", "grim",
                              "wtype", "xrandr", "xdpyinfo", "xwininfo"}) {
    if (!OnPath(program)) return std::string(program) + " is not installed (scripts/deps.sh test)";
  }
  return "";
}

LabwcDesk::LabwcDesk(const std::vector<LabwcOutput>& outputs, const std::string& base,
                     const std::string& autostart, const std::vector<std::string>& programs,
                     const std::string& rc)
    : outputs_(outputs) {
  if (outputs_.empty()) throw std::runtime_error("labwc desk: no output");
  CompositorOptions options;
  options.name = "labwc";
  options.user = kUser;
  // labwc runs the autostart file with sh once it is up, as it does for a user.
  options.files[".config/labwc/background.png"] =
      std::string(kBackgroundPng, sizeof kBackgroundPng - 1);
  options.files[".config/labwc/autostart"] =
      "export PATH=\"$HOME/bin:$PATH\"\n"
      "swaybg -i \"$HOME/.config/labwc/background.png\" -m tile >/dev/null 2>&1 &\n" +
      autostart;
  if (!rc.empty()) options.files[".config/labwc/rc.xml"] = rc;
  options.argv = {"labwc", "-d"};
  options.env = {{"WLR_BACKENDS", "headless"},
                 {"WLR_RENDERER", "pixman"},
                 {"WLR_LIBINPUT_NO_DEVICES", "1"},
                 {"WLR_HEADLESS_OUTPUTS", std::to_string(outputs_.size())}};
  // Before the start: the autostart file's idle tool may fire soon after it.
  options.programs = programs;
  desk_ = std::make_unique<IsolatedCompositor>(options, base);
  try {
    Boot();
  } catch (...) {
    if (pointerFifo_ >= 0) close(pointerFifo_);
    pointerFifo_ = -1;
    desk_->Keep();  // with labwc's log
    throw;
  }
}

void LabwcDesk::Boot() {
  const std::string waylandDisplay = desk_->WaitForSocket(
      [](const std::string& name) {
        return name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos;
      },
      seconds(10));
  desk_->SetClientEnv("WAYLAND_DISPLAY", waylandDisplay);

  // The headless outputs start at 1280x720, side by side; one wlr-randr call
  // lays them out as asked.
  std::vector<std::string> layout = {"wlr-randr"};
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    const LabwcOutput& o = outputs_[i];
    for (const std::string& word :
         {std::string("--output"), OutputName(static_cast<int>(i)), std::string("--custom-mode"),
          std::to_string(o.width) + "x" + std::to_string(o.height), std::string("--pos"),
          std::to_string(o.x) + "," + std::to_string(o.y)}) {
      layout.push_back(word);
    }
  }
  const bool laidOut = WaitUntil(
      [&] {
        try {
          Run(layout);
          return true;
        } catch (const std::runtime_error&) {
          return false;  // not yet answering
        }
      },
      seconds(10), milliseconds(50));
  if (!laidOut) throw std::runtime_error("labwc desk: wlr-randr gets no answer: " + Log());

  // The pointer's device lives as long as the desk; its commands go through a FIFO.
  const std::string fifo = Folder() + "/pointer.fifo";
  if (mkfifo(fifo.c_str(), 0600) != 0 || chown(fifo.c_str(), kUser, kUser) != 0) {
    throw std::runtime_error("labwc desk: mkfifo: " + std::string(std::strerror(errno)));
  }
  pointerFifo_ = open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // O_RDWR: no wait for the reader
  pointer_ = Start({Install(BLC_WLR_POINTER), fifo}, "pointer");
  if (!WaitUntil(
          [&] { return ReadFile(Folder() + "/pointer.out") == "ready\n" || pointer_.Exited(); },
          seconds(10)) ||
      pointer_.Exited()) {
    throw std::runtime_error("labwc desk: the pointer did not start: " +
                             ReadFile(Folder() + "/pointer.err"));
  }

  // Every output where it was put, as X clients see them.
  desk_->WaitForX(seconds(10));
  const auto everyOutput = [&] {
    const std::vector<RandrMonitor> monitors = RandrMonitors();
    if (monitors.size() != outputs_.size()) return false;
    for (const RandrMonitor& m : monitors) {
      if (OutputAt(m.geometry) < 0) return false;
    }
    return true;
  };
  if (!WaitUntil(everyOutput, seconds(10), milliseconds(50))) {
    throw std::runtime_error("labwc desk: XWayland does not report the outputs: " +
                             Run({"xrandr", "--listmonitors"}));
  }
}

LabwcDesk::~LabwcDesk() {
  if (pointerFifo_ >= 0) close(pointerFifo_);
  desk_.reset();  // ends every process of the desk, the pointer's too
  pointer_.WaitExit(seconds(2));
}

std::string LabwcDesk::Installed(const std::string& program) const {
  return Folder() + "/bin/" + std::filesystem::path(program).filename().string();
}

Image LabwcDesk::Shot(int output) {
  return ReadPpm(Run({"grim", "-t", "ppm", "-o", OutputName(output), "-"}));
}

void LabwcDesk::Key(const std::string& keysym) {
  // As on sway: a key sent before wtype's keymap settled is lost.
  Run({"wtype", "-s", "20", "-k", keysym});
}

void LabwcDesk::Pointer(const std::string& command) {
  const std::string line = command + "\n";
  if (write(pointerFifo_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    throw std::runtime_error("labwc desk: pointer command not sent");
  }
  ++pointerAcks_;
  const std::string out = Folder() + "/pointer.out";
  if (!WaitUntil([&] { return Count(ReadFile(out), "ok\n") >= pointerAcks_; }, seconds(5),
                 milliseconds(2))) {
    throw std::runtime_error("labwc desk: pointer did not do \"" + command +
                             "\": " + ReadFile(Folder() + "/pointer.err"));
  }
}

void LabwcDesk::PointerTo(int x, int y) {
  int width = 0, height = 0;
  for (const LabwcOutput& o : outputs_) {
    width = std::max(width, o.x + o.width);
    height = std::max(height, o.y + o.height);
  }
  Pointer("to " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " +
          std::to_string(height));
}

void LabwcDesk::PointerBy(int dx, int dy) {
  Pointer("move " + std::to_string(dx) + " " + std::to_string(dy));
}

void LabwcDesk::SetPrimary(int output) {
  Run({"xrandr", "--output", OutputName(output), "--primary"});
  for (const RandrMonitor& m : RandrMonitors()) {
    if (m.primary != (OutputAt(m.geometry) == output)) {
      throw std::runtime_error("labwc desk: xrandr did not set the primary: " + m.name +
                               (m.primary ? " is flagged" : " is not flagged"));
    }
  }
}

int LabwcDesk::FirstListed() {
  const std::vector<RandrMonitor> monitors = RandrMonitors();
  if (monitors.empty()) throw std::runtime_error("labwc desk: RandR lists no monitor");
  return OutputAt(monitors.front().geometry);
}

std::vector<LabwcDesk::RandrMonitor> LabwcDesk::RandrMonitors() {
  std::vector<RandrMonitor> monitors;
  for (const e2e::RandrMonitor& listed : ParseListMonitors(Run({"xrandr", "--listmonitors"}))) {
    monitors.push_back(
        {listed.name, {listed.width, listed.height, listed.x, listed.y}, listed.primary});
  }
  return monitors;
}

int LabwcDesk::OutputAt(const LabwcOutput& geometry) const {
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    const LabwcOutput& o = outputs_[i];
    if (o.width == geometry.width && o.height == geometry.height && o.x == geometry.x &&
        o.y == geometry.y) {
      return static_cast<int>(i);
    }
  }
  return -1;
}

}  // namespace e2e
