#include "GnomeDesk.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "Figures.h"
#include "Files.h"
#include "Wait.h"

namespace e2e {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kUser = 65534;  // the desk's user: no root inside
const std::string kUserArg = std::to_string(kUser);

std::string Link(const std::string& path) {
  char target[256];
  const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "";
}

void Own(const std::string& path, mode_t mode) {
  mkdir(path.c_str(), mode);
  if (chown(path.c_str(), kUser, kUser) != 0 || chmod(path.c_str(), mode) != 0) {
    throw std::runtime_error("gnome desk: chown " + path + ": " + std::strerror(errno));
  }
}

int Count(const std::string& text, const std::string& line) {
  int n = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
    ++n;
  }
  return n;
}

// gdbus prints Eval's answer as "(true, 'RESULT')", RESULT as JSON (a string
// in double quotes); what the desk asks has no quote in its results.
std::string EvalResult(const std::string& answer) {
  const std::size_t open = answer.find('\'');
  const std::size_t close = answer.rfind('\'');
  if (answer.rfind("(true, ", 0) != 0 || open == std::string::npos || close <= open) {
    throw std::runtime_error("gnome desk: Eval answered " + answer);
  }
  std::string result = answer.substr(open + 1, close - open - 1);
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
  std::string missing;
  for (const char* program : {"gnome-shell", "Xwayland", "dbus-daemon", "dbus-run-session", "gdbus",
                              "python3", "convert", "unshare", "nsenter", "setpriv"}) {
    if (!OnPath(program)) missing += std::string(missing.empty() ? "" : ", ") + program;
  }
  return missing;
}

GnomeDesk::GnomeDesk(const std::vector<std::string>& monitorSizes, const std::string& base)
    : sizes_(monitorSizes) {
  if (sizes_.empty()) throw std::runtime_error("gnome desk: no monitor");
  folder_ = MakeTempDir(base, "blc-gnome-");
  chmod(folder_.c_str(), 0755);
  runtime_ = folder_ + "/run";
  home_ = folder_ + "/home";
  Own(runtime_, 0700);
  Own(home_, 0700);
  Own(folder_ + "/out", 0755);

  // Inside the new mount namespace: a /tmp of its own (XWayland takes the
  // lowest free display number and its lock files live there), the folder
  // carried over through /mnt so it keeps its path, and no /run/systemd.
  std::string shell =
      "gnome-shell --headless --wayland --wayland-display wayland-blc --unsafe-mode";
  for (const std::string& size : sizes_) shell += " --virtual-monitor " + size;
  const std::string& f = folder_;
  WriteFile(folder_ + "/start.sh",
            "set -e\n"
            "mount --bind '" +
                f +
                "' /mnt\n"
                "mount -t tmpfs -o mode=1777 tmpfs /tmp\n"
                "mkdir -p '" +
                f +
                "'\n"
                "mkdir -m 1777 /tmp/.X11-unix\n"
                "mount --bind /mnt '" +
                f +
                "'\n"
                "umount /mnt\n"
                "if [ -d /run/systemd ]; then mount -t tmpfs -o mode=0755 tmpfs /run/systemd; fi\n"
                "exec env -i XDG_RUNTIME_DIR='" +
                runtime_ + "' HOME='" + home_ +
                "' PATH=/usr/local/bin:/usr/bin:/bin LANG=C.UTF-8 XDG_CURRENT_DESKTOP=GNOME"
                " XDG_SESSION_TYPE=wayland"
                " setpriv --reuid=" +
                kUserArg + " --regid=" + kUserArg +
                " --clear-groups"
                " sh '" +
                f + "/session.sh'\n");
  // The desk's user: a system bus, then the session bus with the shell on it.
  WriteFile(folder_ + "/session.sh",
            "system=\"$XDG_RUNTIME_DIR/system_bus_socket\"\n"
            "dbus-daemon --session --nofork --address=\"unix:path=$system\" &\n"
            "while [ ! -S \"$system\" ]; do sleep 0.02; done\n"
            "export DBUS_SYSTEM_BUS_ADDRESS=\"unix:path=$system\"\n"
            "exec dbus-run-session -- sh -c 'echo \"$DBUS_SESSION_BUS_ADDRESS\" >"
            " \"$XDG_RUNTIME_DIR/session-bus\"; exec " +
                shell + "'\n");

  SpawnOptions options;
  options.argv = {"unshare", "--mount",      "--net", "--pid",
                  "--fork",  "--mount-proc", "sh",    folder_ + "/start.sh"};
  options.stdoutPath = folder_ + "/shell.log";
  options.stderrPath = folder_ + "/shell.log";
  namespace_ = Process(options);
  const auto started = Clock::now();
  try {
    Boot();
    RecordFigure("gnome desk: start to the shell ready, the Overview closed", MillisSince(started));
  } catch (...) {
    Stop();  // the folder stays, with the shell's log
    throw;
  }
}

void GnomeDesk::Boot() {
  const std::string children = "/proc/" + std::to_string(namespace_.Pid()) + "/task/" +
                               std::to_string(namespace_.Pid()) + "/children";
  WaitUntil([&] { return !ReadFile(children).empty() || namespace_.Exited(); }, seconds(5));
  first_ = std::atoi(ReadFile(children).c_str());
  if (first_ <= 0)
    throw std::runtime_error("gnome desk: unshare did not start: " +
                             ReadFile(folder_ + "/shell.log"));
  pidNamespace_ = Link("/proc/" + std::to_string(first_) + "/ns/pid");

  const std::string busFile = runtime_ + "/session-bus";
  if (!WaitUntil(
          [&] { return ReadFile(busFile).find('\n') != std::string::npos || namespace_.Exited(); },
          seconds(10)) ||
      namespace_.Exited()) {
    throw std::runtime_error("gnome desk: no session bus: " + ReadFile(folder_ + "/shell.log"));
  }
  sessionBus_ = ReadFile(busFile);
  sessionBus_.erase(sessionBus_.find('\n'));

  // The shell answers once its JavaScript runs; its start-up ends in the
  // Overview, which is closed until it stays closed.
  const char* closed =
      "Main.layoutManager._startingUp || Main.overview.visible || Main.overview.animationInProgress"
      " ? (Main.overview.hide(), 'no') : 'yes'";
  std::string last = "no answer";
  const bool ready = WaitUntil(
      [&] {
        if (namespace_.Exited()) return true;
        try {
          last = Eval(closed);
        } catch (const std::exception& e) {
          last = e.what();
        }
        return last == "yes";
      },
      seconds(30), milliseconds(100));
  if (!ready || namespace_.Exited()) {
    throw std::runtime_error("gnome desk: the shell did not come up (" + last +
                             "): " + ReadFile(folder_ + "/shell.log"));
  }

  // Mutter makes XWayland's cookie file in the runtime folder as it starts.
  const bool cookie = WaitUntil(
      [&] {
        for (const auto& entry : std::filesystem::directory_iterator(runtime_)) {
          if (entry.path().filename().string().rfind(".mutter-Xwaylandauth.", 0) == 0) {
            xauthority_ = entry.path();
          }
        }
        return !xauthority_.empty();
      },
      seconds(10));
  if (!cookie) throw std::runtime_error("gnome desk: no XWayland cookie in " + runtime_);

  std::istringstream layout(
      Eval("Main.layoutManager.primaryIndex + ' ' + Main.layoutManager.monitors.map("
           "m => [m.x, m.y, m.width, m.height].join(' ')).join(' ')"));
  layout >> primary_;
  for (GnomeMonitor m; layout >> m.x >> m.y >> m.width >> m.height;) monitors_.push_back(m);
  if (monitors_.size() != sizes_.size()) {
    throw std::runtime_error("gnome desk: the shell lays out " + std::to_string(monitors_.size()) +
                             " monitors, not " + std::to_string(sizes_.size()));
  }

  const std::string fifo = folder_ + "/input.fifo";
  if (mkfifo(fifo.c_str(), 0600) != 0 || chown(fifo.c_str(), kUser, kUser) != 0) {
    throw std::runtime_error("gnome desk: mkfifo: " + std::string(std::strerror(errno)));
  }
  inputFifo_ = open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // O_RDWR: no wait for the reader
  input_ = Start({"python3", Install(BLC_GNOME_INPUT), fifo}, "input");
  if (!WaitUntil([&] { return ReadFile(folder_ + "/input.out") == "ready\n" || input_.Exited(); },
                 seconds(10)) ||
      input_.Exited()) {
    throw std::runtime_error("gnome desk: the input client did not start: " +
                             ReadFile(folder_ + "/input.err"));
  }
}

void GnomeDesk::Stop() noexcept {
  if (inputFifo_ >= 0) close(inputFifo_);
  inputFifo_ = -1;
  // The namespace's first process: when it goes, the kernel ends and reaps
  // every other process of the namespace.
  if (first_ > 0 && !namespace_.Exited()) ::kill(first_, SIGKILL);
  namespace_.WaitExit(seconds(5));
  namespace_.Kill();
  input_.WaitExit(seconds(2));
}

GnomeDesk::~GnomeDesk() {
  Stop();
  if (!keep_ && !std::getenv("BLC_E2E_KEEP")) RemoveTree(folder_);
}

std::string GnomeDesk::Install(const std::string& program) {
  const std::string bin = folder_ + "/bin";
  mkdir(bin.c_str(), 0755);
  const std::string copy = bin + "/" + std::filesystem::path(program).filename().string();
  CopyFile(program, copy);
  chmod(copy.c_str(), 0755);
  return copy;
}

std::vector<std::string> GnomeDesk::Inside(const std::vector<std::string>& argv,
                                           const EnvVars& env) const {
  // --root: entering a mount namespace sets the root to the namespace's own,
  // which in a chroot (the Debian 13 root) is the machine's, not the desk's.
  std::vector<std::string> line = {"nsenter",
                                   "-t",
                                   std::to_string(first_),
                                   "-m",
                                   "-n",
                                   "-p",
                                   "--root",
                                   "--",
                                   "setpriv",
                                   "--reuid=" + kUserArg,
                                   "--regid=" + kUserArg,
                                   "--clear-groups",
                                   "env",
                                   "-i"};
  EnvVars all = {{"XDG_RUNTIME_DIR", runtime_},
                 {"WAYLAND_DISPLAY", "wayland-blc"},
                 {"DISPLAY", ":0"},
                 {"XAUTHORITY", xauthority_},
                 {"DBUS_SESSION_BUS_ADDRESS", sessionBus_},
                 {"XDG_CURRENT_DESKTOP", "GNOME"},
                 {"XDG_SESSION_TYPE", "wayland"},
                 {"HOME", home_},
                 {"PATH", "/usr/local/bin:/usr/bin:/bin"}};
  if (const char* zone = std::getenv("TZ")) all["TZ"] = zone;  // the time the test reads
  for (const auto& [name, value] : env) all[name] = value;
  for (const auto& [name, value] : all) line.push_back(name + "=" + value);
  line.insert(line.end(), argv.begin(), argv.end());
  return line;
}

Process GnomeDesk::Start(const std::vector<std::string>& argv, const std::string& logName,
                         const EnvVars& env) {
  SpawnOptions options;
  options.argv = Inside(argv, env);
  options.stdoutPath = folder_ + "/" + logName + ".out";
  options.stderrPath = folder_ + "/" + logName + ".err";
  return Process(options);
}

std::string GnomeDesk::Run(const std::vector<std::string>& argv,
                           std::chrono::milliseconds timeout) {
  const std::string log = folder_ + "/" + std::to_string(++logs_) + "-" +
                          std::filesystem::path(argv.at(0)).filename().string();
  SpawnOptions options;
  options.argv = Inside(argv, {});
  options.stdoutPath = log + ".out";
  options.stderrPath = log + ".err";
  const int status = RunToEnd(options, timeout);
  std::string out = ReadFile(options.stdoutPath);
  if (status != 0) {
    throw std::runtime_error(argv[0] + " exited with " + std::to_string(status) + ": " +
                             ReadFile(options.stderrPath));
  }
  // Logs of commands that did their job are only clutter.
  std::remove(options.stdoutPath.c_str());
  std::remove(options.stderrPath.c_str());
  return out;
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
  const std::string png = folder_ + "/out/" + std::to_string(++logs_) + ".png";
  Call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
       "org.gnome.Shell.Screenshot.Screenshot", {"false", "false", png});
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
  if (raw.size() != size) {
    throw std::runtime_error("gnome desk: the screenshot " + png + " is not " +
                             std::to_string(width) + "x" + std::to_string(height));
  }
  image.rgb.assign(raw.begin(), raw.end());
  std::remove(png.c_str());
  return image;
}

Image GnomeDesk::Shot(int monitor) {
  const GnomeMonitor& m = monitors_.at(static_cast<std::size_t>(monitor));
  return Crop(Shot(), m.x, m.y, m.width, m.height);
}

void GnomeDesk::Input(const std::string& command) {
  const std::string line = command + "\n";
  if (write(inputFifo_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    throw std::runtime_error("gnome desk: input not sent");
  }
  ++inputAcks_;
  const std::string out = folder_ + "/input.out";
  if (!WaitUntil([&] { return Count(ReadFile(out), "ok\n") >= inputAcks_; }, seconds(5),
                 milliseconds(2))) {
    throw std::runtime_error("gnome desk: the input client did not do \"" + command +
                             "\": " + ReadFile(folder_ + "/input.err"));
  }
}

void GnomeDesk::Key(int evdevCode) { Input("key " + std::to_string(evdevCode)); }

void GnomeDesk::PointerBy(double dx, double dy) {
  Input("move " + std::to_string(dx) + " " + std::to_string(dy));
}

void GnomeDesk::Click(int linuxButton) { Input("click " + std::to_string(linuxButton)); }

std::vector<pid_t> GnomeDesk::Processes() const {
  std::vector<pid_t> found;
  if (pidNamespace_.empty()) return found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    const std::string folder = "/proc/" + std::string(entry->d_name);
    if (Link(folder + "/ns/pid") != pidNamespace_) continue;
    // A zombie has ended; only its parent's wait is still to come.
    const std::string stat = ReadFile(folder + "/stat");
    const auto close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z') continue;
    found.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return found;
}

std::vector<pid_t> GnomeDesk::ProcessesOf(const std::string& program) const {
  std::vector<pid_t> found;
  for (const pid_t pid : Processes()) {
    const std::vector<std::string> args = ProcessArgs(pid);
    if (!args.empty() && args[0] == program) found.push_back(pid);
  }
  return found;
}

}  // namespace e2e
