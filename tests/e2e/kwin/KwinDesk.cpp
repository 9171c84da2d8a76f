#include "KwinDesk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <thread>

#include "CommandFifo.h"
#include "Files.h"
#include "Ppm.h"
#include "RandrMonitors.h"
#include "Wait.h"

namespace e2e {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr uid_t kUser = 65534;
const char kSocket[] = "wayland-blc";
constexpr int kNoScreenshot = 3;  // shot.py's status when KWin has no ScreenShot2

// KDE Frameworks 5 (KWin 5.27) or 6 (KWin 6).
std::string Sycoca() { return OnPath("kbuildsycoca6") ? "kbuildsycoca6" : "kbuildsycoca5"; }

std::string Path(const std::string& program) {
  for (const char* folder : {"/usr/local/bin/", "/usr/bin/", "/bin/"}) {
    if (access((folder + program).c_str(), X_OK) == 0) return folder + program;
  }
  return "";
}

}  // namespace

std::string KwinDesk::Unavailable() { return IsolatedCompositor::Unavailable(); }

std::string KwinDesk::Missing() {
  for (const char* program :
       {"kwin_wayland", "Xwayland", "xrandr", "xdpyinfo", "xev", "swayidle"}) {
    if (!OnPath(program)) return std::string(program) + " is not installed";
  }
  if (!OnPath("kbuildsycoca5") && !OnPath("kbuildsycoca6")) return "kbuildsycoca is not installed";
  SpawnOptions probe;
  probe.argv = {"/usr/bin/python3", "-c", "import dbus"};
  if (RunToEnd(probe, seconds(10)) != 0) return "python3-dbus is not installed";
  return "";
}

KwinDesk::KwinDesk(int outputs, const std::string& base) {
  CompositorOptions options;
  options.name = "kwin";
  options.user = kUser;
  // A copy has no file capability (cap_sys_resource), which this machine's
  // bounding set lacks: the packaged binary fails with EPERM.
  options.programs = {Path("kwin_wayland")};
  options.argv = {"bin/kwin_wayland",
                  "--virtual",
                  "--xwayland",
                  "--socket",
                  kSocket,
                  "--width",
                  std::to_string(kWidth),
                  "--height",
                  std::to_string(kHeight),
                  "--output-count",
                  std::to_string(outputs)};
  // llvmpipe renders on as many threads as there are cores; the machine is shared.
  options.env = {{"LP_NUM_THREADS", "2"}};
  desk_ = std::make_unique<IsolatedCompositor>(options, base);
  try {
    Boot(outputs);
  } catch (...) {
    if (inputFifo_ >= 0) close(inputFifo_);
    inputFifo_ = -1;
    desk_->Keep();  // with KWin's log
    throw;
  }
}

void KwinDesk::Boot(int outputs) {
  desk_->WaitForSocket(kSocket, seconds(20));
  desk_->SetClientEnv("WAYLAND_DISPLAY", kSocket);
  desk_->WaitForX(seconds(20));
  const std::string said = Run({Folder() + "/bin/kwin_wayland", "--version"});
  version_ = said.substr(said.find(' ') + 1);
  version_.erase(version_.find_last_not_of("\n") + 1);

  // The helpers KWin lets in, each by the path of its executable: a copy of
  // python3 of its own (python3's own entry could match first).
  const std::string input = Install(BLC_KWIN_INPUT);
  shooter_ = Folder() + "/bin/blc-kwin-shot";
  CopyFile("/usr/bin/python3", shooter_);
  chmod(shooter_.c_str(), 0755);
  shotScript_ = Install(BLC_KWIN_SHOT);
  xshot_ = Install(BLC_KWIN_XSHOT);
  const std::string applications = Folder() + "/.local/share/applications";
  Run({"mkdir", "-p", applications});
  WriteFile(applications + "/blc-kwin-input.desktop",
            "[Desktop Entry]\nType=Application\nName=blc-kwin-input\nExec=" + input +
                "\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n");
  WriteFile(applications + "/blc-kwin-shot.desktop",
            "[Desktop Entry]\nType=Application\nName=blc-kwin-shot\nExec=" + shooter_ +
                "\nX-KDE-DBUS-Restricted-Interfaces=org.kde.KWin.ScreenShot2\n");
  // KDE Frameworks 6 index only the applications an XDG menu takes in, and
  // this desk has none (Plasma's own comes with plasma-workspace).
  const std::string menus = Folder() + "/.config/menus";
  Run({"mkdir", "-p", menus});
  WriteFile(menus + "/applications.menu",
            "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
            " \"http://www.freedesktop.org/standards/menu-spec/menu-1.0.dtd\">\n"
            "<Menu><Name>Applications</Name><DefaultAppDirs/><Include><All/></Include></Menu>\n");
  Run({Sycoca()}, seconds(60));

  // The input device lives as long as the desk; its commands go through a
  // FIFO. KWin may read the new entries only at a later connection.
  const std::string fifo = Folder() + "/input.fifo";
  inputFifo_ = OpenCommandFifo(fifo, kUser);
  const std::string out = Folder() + "/input.out";
  bool ready = false;
  for (int attempt = 0; attempt < 20 && !ready; ++attempt) {
    input_ = Start({input, fifo}, "input");
    WaitUntil([&] { return ReadFile(out) == "ready\n" || input_.Exited(); }, seconds(10));
    ready = !input_.Exited() && ReadFile(out) == "ready\n";
    if (!ready) std::this_thread::sleep_for(milliseconds(250));
  }
  if (!ready) {
    throw std::runtime_error("kwin desk: the input client did not start: " +
                             ReadFile(Folder() + "/input.err"));
  }

  // KWin 6.7 offers ScreenShot2 while it composes with QPainter but cancels
  // every capture there; 6.3 has no ScreenShot2 then. Elsewhere a first shot
  // tells whether there can be any.
  compositing_ = Run({shooter_, shotScript_, "compositing"});
  compositing_.erase(compositing_.find_last_not_of('\n') + 1);
  if (compositing_ == "qpainter") {
    whyNoShots_ = "KWin composes with QPainter";
  } else {
    Probe();
  }

  // KWin's outputs as XWayland reports them, left to right.
  std::vector<RandrMonitor> monitors;
  const bool listed = WaitUntil(
      [&] {
        monitors = ParseListMonitors(Run({"xrandr", "--listmonitors"}));
        return static_cast<int>(monitors.size()) == outputs;
      },
      seconds(10), milliseconds(50));
  if (!listed) {
    throw std::runtime_error("kwin desk: XWayland does not report " + std::to_string(outputs) +
                             " outputs");
  }
  std::sort(monitors.begin(), monitors.end(),
            [](const RandrMonitor& a, const RandrMonitor& b) { return a.x < b.x; });
  for (const RandrMonitor& m : monitors) {
    if (m.primary) primary_ = static_cast<int>(outputs_.size());
    outputs_.push_back({m.width, m.height, m.x, m.y});
  }
}

KwinDesk::~KwinDesk() {
  if (inputFifo_ >= 0) close(inputFifo_);
  desk_.reset();  // ends every process of the desk, the input client's too
  input_.WaitExit(seconds(2));
}

void KwinDesk::Probe() {
  SpawnOptions probe;
  probe.argv = desk_->Inside({shooter_, shotScript_}, {});
  probe.stderrPath = Folder() + "/shot-probe.err";
  const int shot = RunToEnd(probe, seconds(20));
  if (shot == kNoScreenshot) {
    whyNoShots_ = "KWin has no ScreenShot2";
  } else if (shot != 0) {
    throw std::runtime_error("kwin desk: no screenshot: " + ReadFile(probe.stderrPath));
  }
}

Image KwinDesk::OutputOf(const Image& all, int output) const {
  const KwinOutput& o = outputs_.at(static_cast<std::size_t>(output));
  if (all.width < o.x + o.width || all.height < o.y + o.height) {
    throw std::runtime_error("kwin desk: the workspace is " + std::to_string(all.width) + "x" +
                             std::to_string(all.height) + ", smaller than its outputs");
  }
  return Crop(all, o.x, o.y, o.width, o.height);
}

Image KwinDesk::Shot(int output) { return OutputOf(ReadPpm(Run({shooter_, shotScript_})), output); }

Image KwinDesk::XShot(int output) { return OutputOf(ReadPpm(Run({xshot_})), output); }

void KwinDesk::Input(const std::string& command) {
  SendAcknowledged(inputFifo_, inputAcks_, command, Folder() + "/input.out",
                   Folder() + "/input.err", "kwin desk's input");
}

void KwinDesk::Key(int linuxKey) { Input("key " + std::to_string(linuxKey)); }

void KwinDesk::PointerBy(int dx, int dy) {
  Input("move " + std::to_string(dx) + " " + std::to_string(dy));
}

void KwinDesk::Click(int linuxButton) { Input("click " + std::to_string(linuxButton)); }

}  // namespace e2e
