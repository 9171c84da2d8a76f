/*
 * Runs a headless gnome-shell in an isolated compositor and drives it from the test. The
 * constructor writes a session script, starts the compositor and then runs Boot, which waits for
 * the shell, finds the XWayland cookie, reads the monitor layout and starts the input client, in
 * that order. Questions to the shell go from Eval through Call and Run to gdbus, and each layer
 * passes its text answer back up. Key, PointerBy and Click instead write commands to a fifo that
 * the input client reads. Failures surface as exceptions that carry the answer or log at hand.
 */
#include "GnomeDesk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <stdexcept>

#include "CommandFifo.h"
#include "Figures.h"
#include "Files.h"
#include "Wait.h"

namespace e2e {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kUser = 65534;  // the desk's user: no root inside
const std::string kUserArg = std::to_string(kUser);

// gdbus prints Eval's answer as "(true, 'RESULT')", RESULT as JSON (a string
// in double quotes); what the desk asks has no quote in its results.
std::string EvalResult(const std::string& answer) {
  // The first and the last single quote bound the result: in (true, 'yes') they stand at 7 and 11,
  // so the three characters from 8 are taken.
  const std::size_t open = answer.find('\'');
  const std::size_t close = answer.rfind('\'');
  // An answer starting with "(false" throws here too, and close <= open catches an answer with a
  // single quote mark only.
  if (answer.rfind("(true, ", 0) != 0 || open == std::string::npos || close <= open) {
    throw std::runtime_error("gnome desk: Eval answered " + answer);
  }
  std::string result = answer.substr(open + 1, close - open - 1);
  // Strings lose their JSON quotes, while numbers and booleans pass unchanged. The size test keeps
  // a lone quote mark from counting as both ends.
  if (result.size() >= 2 && result.front() == '"' && result.back() == '"') {
    result = result.substr(1, result.size() - 2);
  }
  return result;
}

}  // namespace

std::string GnomeDesk::Unavailable() {
  if (geteuid() != 0) return "needs root (private namespaces, and a user for the shell)";
  return "";
}

std::string GnomeDesk::Missing() {
  // Starts from the compositor's own reason, so the caller gets one comma-separated text for both.
  std::string missing = IsolatedCompositor::Unavailable();
  for (const char* program :
       {"gnome-shell", "Xwayland", "dbus-daemon", "gdbus", "python3", "convert"}) {
    if (!OnPath(program)) missing += std::string(missing.empty() ? "" : ", ") + program;
  }
  return missing;
}

GnomeDesk::GnomeDesk(const std::vector<std::string>& monitorSizes, const std::string& base)
    : sizes_(monitorSizes) {
  if (sizes_.empty()) throw std::runtime_error("gnome desk: no monitor");
  CompositorOptions options;
  options.name = "gnome";
  // The system bus the shell needs: a private dbus-daemon, up before the shell.
  std::string shell =
      "exec gnome-shell --headless --wayland --wayland-display wayland-blc --unsafe-mode";
  // One option per size, in the caller's order; Boot later checks that the shell laid out as many
  // monitors.
  for (const std::string& size : sizes_) shell += " --virtual-monitor " + size;
  // The script strips "unix:path=" from the bus address to get the socket's path and polls until
  // that socket exists, since the shell must find the bus at once. The exec then puts gnome-shell
  // in the place of the script's sh.
  options.files["session.sh"] =
      "system=${DBUS_SYSTEM_BUS_ADDRESS#unix:path=}\n"
      "dbus-daemon --session --nofork --address=\"$DBUS_SYSTEM_BUS_ADDRESS\" &\n"
      "while [ ! -S \"$system\" ]; do sleep 0.02; done\n" +
      shell + "\n";
  options.files["out/.keep"] = "";
  options.argv = {"sh", "session.sh"};
  // In the desk's own /tmp, which its clients share.
  options.env = {{"DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/tmp/blc-system-bus"},
                 {"LANG", "C.UTF-8"},
                 {"XDG_CURRENT_DESKTOP", "GNOME"},
                 {"XDG_SESSION_TYPE", "wayland"}};
  // A stale /run/systemd makes the shell look for a logind seat.
  if (FileExists("/run/systemd")) options.hidden.push_back("/run/systemd");
  // Taken before the compositor is made, so the recorded figure includes its start.
  const auto started = Clock::now();
  desk_ = std::make_unique<IsolatedCompositor>(options, base);
  try {
    Boot();
    RecordFigure("gnome desk: start to the shell ready, the Overview closed", MillisSince(started));
  } catch (...) {
    // A constructor that throws gets no destructor call, so the raw descriptor must be closed
    // here; desk_ and the other members clean up by themselves.
    if (inputFifo_ >= 0) close(inputFifo_);
    throw;
  }
}
void GnomeDesk::Boot() {
  // The shell answers once its JavaScript runs; its start-up ends in the
  // Overview, which is closed once the start-up is over, until it stays
  // closed. (Hidden during the start-up, once, on a loaded machine, 48 never
  // finished its start-up.)
  const char* closed =
      "Main.layoutManager._startingUp || Main.overview.animationInProgress ? 'no'"
      " : Main.overview.visible ? (Main.overview.hide(), 'no') : 'yes'";
  // Keeps the latest answer or exception text, which the error below reports.
  std::string last = "no answer";
  const bool ready = WaitUntil(
      [&] {
        // A dead desk ends the wait early instead of using up the 30 seconds, which is why Runs is
        // asked again after it.
        if (!desk_->Runs()) return true;
        try {
          last = Eval(closed);
        } catch (const std::exception& e) {
          // Eval throws while the shell is not yet answering; that counts as "not yet" and is
          // polled again.
          last = e.what();
        }
        return last == "yes";
      },
      seconds(30), milliseconds(100));
  if (!ready || !desk_->Runs()) {
    throw std::runtime_error("gnome desk: the shell did not come up (" + last +
                             "): " + desk_->Log());
  }

  // Mutter makes XWayland's cookie file in the runtime folder as it starts.
  std::string cookie;
  // The wait's result is not needed: an empty cookie afterwards means it timed out.
  WaitUntil(
      [&] {
        for (const auto& entry : std::filesystem::directory_iterator(desk_->RuntimeDir())) {
          if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0) {
            cookie = entry.path();
          }
        }
        return !cookie.empty();
      },
      seconds(10));
  if (cookie.empty()) throw std::runtime_error("gnome desk: no XWayland cookie");
  desk_->SetClientEnv("XAUTHORITY", cookie);

  // The answer is the primary's index, then four numbers per monitor. Two 1280x720 monitors side
  // by side give "0 0 0 1280 720 1280 0 1280 720", read as primary 0 and two entries; the loop
  // stops at the first incomplete group.
  std::istringstream layout(
      Eval("Main.layoutManager.primaryIndex + ' ' + Main.layoutManager.monitors.map("
           "m => [m.x, m.y, m.width, m.height].join(' ')).join(' ')"));
  layout >> primary_;
  for (GnomeMonitor m; layout >> m.x >> m.y >> m.width >> m.height;) monitors_.push_back(m);
  if (monitors_.size() != sizes_.size()) {
    throw std::runtime_error("gnome desk: the shell lays out " + std::to_string(monitors_.size()) +
                             " monitors, not " + std::to_string(sizes_.size()));
  }

  const std::string fifo = Folder() + "/input.fifo";
  inputFifo_ = OpenCommandFifo(fifo, kUser);
  input_ = Start({"python3", Install(BLC_GNOME_INPUT), fifo}, "input");
  // The client's exit also ends the wait, so a crash is reported with its error output without
  // waiting 10 seconds.
  if (!WaitUntil([&] { return ReadFile(Folder() + "/input.out") == "ready\n" || input_.Exited(); },
                 seconds(10)) ||
      input_.Exited()) {
    throw std::runtime_error("gnome desk: the input client did not start: " +
                             ReadFile(Folder() + "/input.err"));
  }
}

GnomeDesk::~GnomeDesk() {
  if (inputFifo_ >= 0) close(inputFifo_);
  desk_.reset();  // ends every process of the desk
  // Comes after the reset, which ends the client, so this only collects its exit.
  input_.WaitExit(seconds(2));
}

std::string GnomeDesk::Install(const std::string& program) { return desk_->Install(program); }

Process GnomeDesk::Start(const std::vector<std::string>& argv, const std::string& logName,
                         const EnvVars& env) {
  return desk_->Start(argv, logName, env);
}

std::string GnomeDesk::Run(const std::vector<std::string>& argv,
                           std::chrono::milliseconds timeout) {
  return desk_->Run(argv, timeout);
}

std::string GnomeDesk::Call(const std::string& name, const std::string& path,
                            const std::string& method, const std::vector<std::string>& arguments) {
  std::vector<std::string> argv = {"gdbus", "call", "--session", "-d",  name,
                                   "-o",    path,   "-m",        method};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::string answer = Run(argv);
  while (!answer.empty() && answer.back() == '\n') answer.pop_back();
  return answer;
}

// The script is put between double quotes unescaped, so it must hold none itself; the scripts here
// use single quotes.
std::string GnomeDesk::Eval(const std::string& script) {
  // As a GVariant string, so that gdbus reads no other type into it.
  return EvalResult(
      Call("org.gnome.Shell", "/org/gnome/Shell", "org.gnome.Shell.Eval", {"\"" + script + "\""}));
}

long long GnomeDesk::IdleTime() {
  // "(uint64 12345,)"
  const std::string answer =
      Call("org.gnome.Mutter.IdleMonitor", "/org/gnome/Mutter/IdleMonitor/Core",
           "org.gnome.Mutter.IdleMonitor.GetIdletime");
  long long ms = -1;
  if (std::sscanf(answer.c_str(), "(uint64 %lld,)", &ms) != 1) {
    throw std::runtime_error("gnome desk: GetIdletime answered " + answer);
  }
  return ms;
}

Image GnomeDesk::Shot() {
  const std::string png = Out() + "/" + std::to_string(++shots_) + ".png";
  Call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
       "org.gnome.Shell.Screenshot.Screenshot", {"false", "false", png});
  // The stage is the box around all monitors: 1280x720 at 0,0 and 1920x1080 at 1280,0 make
  // 3200x1080.
  int width = 0, height = 0;
  for (const GnomeMonitor& m : monitors_) {
    width = std::max(width, m.x + m.width);
    height = std::max(height, m.y + m.height);
  }
  Image image;
  image.width = width;
  image.height = height;
  const std::string raw = Run({"convert", png, "-depth", "8", "rgb:-"});
  const std::size_t size = static_cast<std::size_t>(width) * height * 3;
  // Raw RGB has no header, so the byte count is the only check of the dimensions; 3200x1080 needs
  // 10,368,000 bytes. On a mismatch the PNG stays for inspection.
  if (raw.size() != size) {
    throw std::runtime_error("gnome desk: the screenshot " + png + " is not " +
                             std::to_string(width) + "x" + std::to_string(height));
  }
  image.rgb.assign(raw.begin(), raw.end());
  std::remove(png.c_str());
  return image;
}

std::string GnomeDesk::KeepShot(const std::string& name) {
  const std::string png = Out() + "/" + name + ".png";
  Call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
       "org.gnome.Shell.Screenshot.Screenshot", {"false", "false", png});
  return png;
}

std::string GnomeDesk::ShellState() {
  const char* state =
      "const d = global.display; const f = d.focus_window;"
      "JSON.stringify({overview: Main.overview.visible, panel: Main.layoutManager.panelBox.visible,"
      " fullscreen: Main.layoutManager.monitors.map(m => d.get_monitor_in_fullscreen(m.index)),"
      " focus: f ? f.get_wm_class() : null,"
      " windows: global.get_window_actors().map(a => { const w = a.meta_window;"
      "   const r = w.get_frame_rect(); return [w.get_wm_class(), w.is_override_redirect(),"
      "   w.is_fullscreen(), w.get_monitor(), r.x, r.y, r.width, r.height, a.visible]; })})";
  // Called when a test has already failed, so an error from Eval becomes text and does not hide
  // the first failure.
  try {
    return Eval(state);
  } catch (const std::exception& e) {
    return std::string("no answer: ") + e.what();
  }
}

Image GnomeDesk::Shot(int monitor) {
  // A bad index throws from at(), even a negative one, which the cast turns into a huge value.
  const GnomeMonitor& m = monitors_.at(static_cast<std::size_t>(monitor));
  return Crop(Shot(), m.x, m.y, m.width, m.height);
}

void GnomeDesk::Input(const std::string& command) {
  // All input shares one fifo and one acknowledgement count, so commands must go through here one
  // after another.
  SendAcknowledged(inputFifo_, inputAcks_, command, Folder() + "/input.out",
                   Folder() + "/input.err", "gnome desk's input");
}

void GnomeDesk::Key(int evdevCode) { Input("key " + std::to_string(evdevCode)); }

void GnomeDesk::PointerBy(double dx, double dy) {
  Input("move " + std::to_string(dx) + " " + std::to_string(dy));
}

void GnomeDesk::Click(int linuxButton) { Input("click " + std::to_string(linuxButton)); }

}  // namespace e2e
