/*
 * Boots a headless sway session in private namespaces and then drives it from outside. The
 * constructor writes a config and a start script and spawns unshare; Boot then waits in turn for
 * sway's pid, its sockets, an answer from swaymsg, the pointer program and XWayland. After that,
 * programs go through Inside, which wraps them in nsenter with the desk's uid and environment,
 * while pointer commands are lines in a FIFO that are acknowledged in pointer.out. Both ways rest
 * on what Boot stored, so its order matters. Stop kills the first process of the pid namespace,
 * and the destructor removes the folder only after that.
 */
#include "SwayDesk.h"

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
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <utility>

#include "Files.h"
#include "Wait.h"

namespace e2e {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kUser = 65534;  // sway will not run as root
const std::string kUserArg = std::to_string(kUser);

// Gives "" when readlink fails, so callers can compare results without an error path. readlink
// writes no terminating zero, so the length must come from n.
std::string Link(const std::string& path) {
  char target[256];
  const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "";
}

// Counts by resuming the search one character after each hit: "ready\nok\nok\n" holds "ok\n"
// twice.
int Count(const std::string& text, const std::string& line) {
  int n = 0;
  for (std::size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1)) {
    ++n;
  }
  return n;
}

// grim's PPM (P6, maxval 255).
Image ReadPpm(const std::string& data) {
  std::istringstream in(data);
  std::string magic;
  int width = 0, height = 0, maxval = 0;
  in >> magic >> width >> height >> maxval;
  // Exactly one whitespace byte parts the header from the pixels. Taking it here makes tellg below
  // point at the first pixel; skipping more whitespace would swallow pixels whose value happens to
  // be 10 or 32.
  in.get();
  if (magic != "P6" || width <= 0 || height <= 0 || maxval != 255) {
    throw std::runtime_error("grim: not a P6 picture (" + std::to_string(data.size()) + " bytes)");
  }
  Image image;
  image.width = width;
  image.height = height;
  // The cast comes first so that the whole product is computed as size_t. 1024x768 at three bytes
  // a pixel needs 2359296 bytes.
  const std::size_t size = static_cast<std::size_t>(width) * height * 3;
  const auto offset = static_cast<std::size_t>(in.tellg());
  if (data.size() < offset + size) throw std::runtime_error("grim: picture cut short");
  image.rgb.assign(data.begin() + static_cast<std::ptrdiff_t>(offset),
                   data.begin() + static_cast<std::ptrdiff_t>(offset + size));
  return image;
}

}  // namespace

std::string SwayDesk::Unavailable() {
  if (geteuid() != 0) return "needs root (private namespaces, and a user for sway)";
  for (const char* program : {"sway", "swaymsg", "swaybg", "swayidle", "Xwayland", "grim", "wtype",
                              "xrandr", "xev", "unshare", "nsenter", "setpriv"}) {
    if (!OnPath(program)) return std::string(program) + " is not installed";
  }
  return "";
}

SwayDesk::SwayDesk(const std::vector<SwayOutput>& outputs, const std::string& base)
    : outputs_(outputs) {
  // Checked before the folder is made, so a refused call leaves nothing on disk.
  if (outputs_.empty()) throw std::runtime_error("sway desk: no output");
  folder_ = MakeTempDir(base, "blc-sway-");
  // The folder belongs to root but the desk runs as uid 65534, which has to pass through it to
  // reach run and sway.config.
  chmod(folder_.c_str(), 0755);
  const std::string runtime = folder_ + "/run";
  // A runtime directory must belong to its user and be closed to others. sway creates its sockets
  // here, so it also needs to write to it.
  mkdir(runtime.c_str(), 0700);
  if (chown(runtime.c_str(), kUser, kUser) != 0) {
    throw std::runtime_error("sway desk: chown " + runtime + ": " + std::strerror(errno));
  }

  // mouse_warping none: a change of focus leaves the pointer where it is, so
  // the two can be set apart, as a keyboard user does.
  std::string config =
      "xwayland enable\ndefault_border none\nmouse_warping none\n"
      "output * bg #3050ff solid_color\n";
  // A second output of 1024x768 at 1280,0 becomes "output HEADLESS-2 resolution 1024x768 position
  // 1280 0". The place must be set explicitly, as OutputAt later recognizes outputs by it.
  for (std::size_t i = 0; i < outputs_.size(); ++i) {
    const SwayOutput& o = outputs_[i];
    config += "output " + OutputName(static_cast<int>(i)) + " resolution " +
              std::to_string(o.width) + "x" + std::to_string(o.height) + " position " +
              std::to_string(o.x) + " " + std::to_string(o.y) + "\n";
  }
  WriteFile(folder_ + "/sway.config", config);

  // Inside the new mount namespace: a /tmp of its own (XWayland takes the
  // lowest free display number and its lock files live there), with the
  // folder carried over through /mnt so it keeps its path.
  const std::string& f = folder_;
  // The order counts: the folder is bound to /mnt before the tmpfs hides /tmp, then its path is
  // made again and bound back. set -e keeps sway from starting on a half-built tree. The final
  // exec, with env and setpriv each replacing themselves in turn, leaves sway with the shell's
  // pid, the first of the namespace, which Boot and Stop rely on.
  const std::string script =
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
      "exec env -i WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1"
      " WLR_HEADLESS_OUTPUTS=" +
      std::to_string(outputs_.size()) + " XDG_RUNTIME_DIR='" + runtime + "' HOME='" + f +
      "' PATH=/usr/local/bin:/usr/bin:/bin"
      " setpriv --reuid=" +
      kUserArg + " --regid=" + kUserArg +
      " --clear-groups"
      " sway -c '" +
      f + "/sway.config' -d\n";
  WriteFile(folder_ + "/start.sh", script);

  // A new pid namespace holds only the children of the process that asked for it, so --fork is
  // needed to make the shell its first process. --net also separates the abstract sockets X
  // servers listen on, which a private /tmp would not.
  SpawnOptions options;
  options.argv = {"unshare", "--mount",      "--net", "--pid",
                  "--fork",  "--mount-proc", "sh",    folder_ + "/start.sh"};
  options.stdoutPath = folder_ + "/sway.log";
  options.stderrPath = folder_ + "/sway.log";
  namespace_ = Process(options);
  // The destructor does not run for an object whose constructor throws, so the cleanup has to be
  // called here.
  try {
    Boot();
  } catch (...) {
    Stop();  // the folder stays, with sway's log
    throw;
  }
}

// Each step needs the one before: Inside uses sway_ to enter the namespaces and the socket names
// for the environment, and the pointer and xrandr are both started through Inside.
void SwayDesk::Boot() {
  const std::string runtime = folder_ + "/run";
  // unshare's one child is the namespace's first process, which becomes sway.
  const std::string children = "/proc/" + std::to_string(namespace_.Pid()) + "/task/" +
                               std::to_string(namespace_.Pid()) + "/children";
  // The children file is empty until unshare has forked. An early exit of unshare ends the wait
  // too, so a failed start does not cost the full five seconds.
  WaitUntil([&] { return !ReadFile(children).empty() || namespace_.Exited(); }, seconds(5));
  // atoi reads the first pid of the list and gives 0 for an empty file, which the check below
  // turns into an error.
  sway_ = std::atoi(ReadFile(children).c_str());
  if (sway_ <= 0)
    throw std::runtime_error("sway desk: unshare did not start, see " + folder_ + "/sway.log");
  // The link's text identifies the pid namespace; Processes compares every candidate with it.
  pidNamespace_ = Link("/proc/" + std::to_string(sway_) + "/ns/pid");

  // sway names its sockets itself, whatever WAYLAND_DISPLAY says.
  const bool sockets = WaitUntil(
      [&] {
        // Ends the wait early when sway is gone; the check after the wait tells this case from
        // success.
        if (namespace_.Exited()) return true;
        // swaySocket_ keeps the full path, as SWAYSOCK expects, while waylandDisplay_ keeps the
        // bare name, which clients look up in XDG_RUNTIME_DIR. Of "wayland-1" and "wayland-1.lock"
        // only the first is a socket.
        for (const auto& entry : std::filesystem::directory_iterator(runtime)) {
          const std::string name = entry.path().filename();
          if (name.rfind("sway-ipc.", 0) == 0) swaySocket_ = entry.path();
          if (name.rfind("wayland-", 0) == 0 && name.find(".lock") == std::string::npos) {
            waylandDisplay_ = name;
          }
        }
        return !swaySocket_.empty() && !waylandDisplay_.empty();
      },
      seconds(10));
  if (!sockets || namespace_.Exited()) {
    throw std::runtime_error("sway desk: sway did not start: " + ReadFile(folder_ + "/sway.log"));
  }
  const bool answers = WaitUntil(
      [&] {
        // A socket file can exist before sway answers on it, so failed tries are expected here.
        // Polling the bare exit status avoids Run, which throws on the first failure.
        Process version(SpawnOptions{Inside({"swaymsg", "-t", "get_version"}, {}), {}});
        return version.WaitExit(seconds(2)) == 0;
      },
      seconds(10), milliseconds(20));
  if (!answers) throw std::runtime_error("sway desk: swaymsg gets no answer");

  // The pointer's device lives as long as the desk; its commands go through a FIFO.
  const std::string fifo = folder_ + "/pointer.fifo";
  // The pointer program runs as the desk's user, so it must own the FIFO to open it.
  if (mkfifo(fifo.c_str(), 0600) != 0 || chown(fifo.c_str(), kUser, kUser) != 0) {
    throw std::runtime_error("sway desk: mkfifo: " + std::string(std::strerror(errno)));
  }
  pointerFifo_ = open(fifo.c_str(), O_RDWR | O_CLOEXEC);  // O_RDWR: no wait for the reader
  pointer_ = Start({Install(BLC_SWAY_POINTER), fifo}, "pointer");
  // The wait also succeeds when the program exits, hence the second test of Exited. Comparing the
  // whole file works because no command, and so no "ok", has been sent yet.
  if (!WaitUntil(
          [&] { return ReadFile(folder_ + "/pointer.out") == "ready\n" || pointer_.Exited(); },
          seconds(10)) ||
      pointer_.Exited()) {
    throw std::runtime_error("sway desk: the pointer did not start: " +
                             ReadFile(folder_ + "/pointer.err"));
  }

  // XWayland starts with the first X client; wait until it reports every output.
  const std::string monitors = "Monitors: " + std::to_string(outputs_.size());
  const auto everyOutput = [&] { return Run({"xrandr", "--listmonitors"}).find(monitors) == 0; };
  if (!WaitUntil(everyOutput, seconds(10), milliseconds(50))) {
    throw std::runtime_error("sway desk: XWayland does not report " + monitors);
  }
}

// Runs both after a failed Boot and from the destructor, so any of its handles may still be unset.
// The test for sway_ > 0 is vital: kill with -1 would signal every process root may reach.
void SwayDesk::Stop() noexcept {
  if (pointerFifo_ >= 0) close(pointerFifo_);
  pointerFifo_ = -1;
  // The namespace's first process: when it goes, the kernel ends and reaps
  // every other process of the namespace.
  if (sway_ > 0 && !namespace_.Exited()) ::kill(sway_, SIGKILL);
  namespace_.WaitExit(seconds(5));
  // Covers a start that failed before sway_ was known, when nothing has been signalled yet.
  namespace_.Kill();
  pointer_.WaitExit(seconds(2));
}

SwayDesk::~SwayDesk() {
  Stop();
  // Comes after Stop, since the desk's processes write their logs and sockets here. BLC_E2E_KEEP
  // counts as soon as it is set, even to an empty value.
  if (!keep_ && !std::getenv("BLC_E2E_KEEP")) RemoveTree(folder_);
}

std::string SwayDesk::Install(const std::string& program) {
  const std::string bin = folder_ + "/bin";
  // Fails harmlessly when an earlier Install already made the folder. Programs with the same file
  // name share one path in it.
  mkdir(bin.c_str(), 0755);
  const std::string copy = bin + "/" + std::filesystem::path(program).filename().string();
  CopyFile(program, copy);
  chmod(copy.c_str(), 0755);
  return copy;
}

// Builds the chain nsenter, setpriv, env, program. Entering the namespaces needs root, so the uid
// is dropped only afterwards, and env -i then lets through just the variables listed below.
std::vector<std::string> SwayDesk::Inside(const std::vector<std::string>& argv,
                                          const EnvVars& env) const {
  // --root: entering a mount namespace sets the root to the namespace's own,
  // which in a chroot (the Debian 13 root) is the machine's, not sway's.
  std::vector<std::string> line = {"nsenter",
                                   "-t",
                                   std::to_string(sway_),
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
  EnvVars all = {{"XDG_RUNTIME_DIR", folder_ + "/run"},
                 {"WAYLAND_DISPLAY", waylandDisplay_},
                 {"SWAYSOCK", swaySocket_},
                 {"DISPLAY", ":0"},
                 {"HOME", folder_},
                 {"PATH", "/usr/local/bin:/usr/bin:/bin"}};
  // The same local time as the test reads.
  if (const char* zone = std::getenv("TZ")) all["TZ"] = zone;
  // The caller's variables go in last, so they override the desk's own.
  for (const auto& [name, value] : env) all[name] = value;
  // Each pair is an argument of its own and no shell reads it, so values need no quoting.
  for (const auto& [name, value] : all) line.push_back(name + "=" + value);
  line.insert(line.end(), argv.begin(), argv.end());
  return line;
}

// The counter is shared by all runs, so two runs of swaymsg get different files, such as 3-swaymsg
// and 4-swaymsg.
std::string SwayDesk::NextLog(const std::string& name) {
  return folder_ + "/" + std::to_string(++logs_) + "-" + name;
}

// The log names carry no number, so the caller can find them, as Boot does with pointer.out. A
// name used twice means the same files.
Process SwayDesk::Start(const std::vector<std::string>& argv, const std::string& logName,
                        const EnvVars& env) {
  SpawnOptions options;
  options.argv = Inside(argv, env);
  options.stdoutPath = folder_ + "/" + logName + ".out";
  options.stderrPath = folder_ + "/" + logName + ".err";
  return Process(options);
}

std::string SwayDesk::Run(const std::vector<std::string>& argv, std::chrono::milliseconds timeout) {
  // at(0) throws on an empty argv. Only the file name is used, because the slashes of a full path
  // would point into other folders.
  const std::string log = NextLog(std::filesystem::path(argv.at(0)).filename().string());
  SpawnOptions options;
  options.argv = Inside(argv, {});
  options.stdoutPath = log + ".out";
  options.stderrPath = log + ".err";
  const int status = RunToEnd(options, timeout);
  std::string out = ReadFile(options.stdoutPath);
  // Throwing here skips the removal below, so the logs of a failed command stay in the folder.
  if (status != 0) {
    throw std::runtime_error(argv[0] + " exited with " + std::to_string(status) + ": " +
                             ReadFile(options.stderrPath));
  }
  // Logs of commands that did their job are only clutter.
  std::remove(options.stdoutPath.c_str());
  std::remove(options.stderrPath.c_str());
  return out;
}

// swaymsg exits with an error when sway refuses a command, so a refusal surfaces as Run's
// exception.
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

// Acknowledgements are counted over the desk's whole life: pointer.out grows by one "ok" per
// command, so the third command waits until three are there. Returning only then lets a test look
// at the result at once.
void SwayDesk::Pointer(const std::string& command) {
  const std::string line = command + "\n";
  // A pointer program that has died does not show here, because pointerFifo_ is open for reading
  // as well and the write still succeeds. The missing "ok" reveals it.
  if (write(pointerFifo_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    throw std::runtime_error("sway desk: pointer command not sent");
  }
  ++pointerAcks_;
  const std::string out = folder_ + "/pointer.out";
  if (!WaitUntil([&] { return Count(ReadFile(out), "ok\n") >= pointerAcks_; }, seconds(5),
                 milliseconds(2))) {
    throw std::runtime_error("sway desk: pointer did not do \"" + command +
                             "\": " + ReadFile(folder_ + "/pointer.err"));
  }
}

void SwayDesk::PointerTo(int x, int y) {
  // An absolute position is sent together with the extent of the layout, counted from 0,0. With
  // 1280x1024 at 0,0 and 1024x768 at 1280,0, the point 1300,50 is sent as "to 1300 50 2304 1024".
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
    // With output 1, the monitor at that place must be flagged and the others must not. With -1, a
    // flag on any known output is an error.
    if (m.primary != (OutputAt(m.geometry) == output)) {
      throw std::runtime_error("sway desk: xrandr did not set the primary: " + m.name +
                               (m.primary ? " is flagged" : " is not flagged"));
    }
  }
}

// xrandr --listmonitors: " 0: +*NAME 1024/271x768/203+1280+0  NAME".
std::vector<SwayDesk::RandrMonitor> SwayDesk::RandrMonitors() {
  std::vector<RandrMonitor> monitors;
  std::istringstream lines(Run({"xrandr", "--listmonitors"}));
  std::string line;
  std::getline(lines, line);  // "Monitors: N"
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    std::string index, name, geometry;
    words >> index >> name >> geometry;
    RandrMonitor m;
    m.primary = name.find('*') != std::string::npos;
    // Strips the flags, so "+*XWAYLAND0" becomes the name that xrandr --output accepts.
    m.name = name.substr(name.find_first_not_of("+*"));
    // The starred fields skip the sizes in millimetres and are not counted:
    // "1024/271x768/203+1280+0" stores 1024, 768, 1280 and 0, which makes four.
    if (std::sscanf(geometry.c_str(), "%d/%*dx%d/%*d+%d+%d", &m.geometry.width, &m.geometry.height,
                    &m.geometry.x, &m.geometry.y) != 4) {
      throw std::runtime_error("sway desk: xrandr --listmonitors said \"" + line + "\"");
    }
    monitors.push_back(m);
  }
  return monitors;
}

// Size and place must all match; -1 means that no output lies exactly there.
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
  // Asks xrandr afresh on each call, so the name is the one in use now.
  for (const RandrMonitor& m : RandrMonitors()) {
    if (OutputAt(m.geometry) == output) return m.name;
  }
  throw std::runtime_error("sway desk: RandR has no monitor where " + OutputName(output) + " is");
}

std::vector<pid_t> SwayDesk::Processes() const {
  std::vector<pid_t> found;
  // Without this, a process whose link cannot be read would match the empty string and be taken
  // for one of the desk's.
  if (pidNamespace_.empty()) return found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Keeps only entries that are numbers throughout; "self" and "meminfo" give 0 and drop out.
    if (pid <= 0 || *end != '\0') continue;
    const std::string folder = "/proc/" + std::string(entry->d_name);
    // A process that ended since the listing yields "" and is skipped. nsenter is not listed
    // either, as it stays in the outer pid namespace and only its child enters.
    if (Link(folder + "/ns/pid") != pidNamespace_) continue;
    // A zombie has ended; only its parent's wait is still to come.
    const std::string stat = ReadFile(folder + "/stat");
    // The program name stands in parentheses and may itself contain some, so the last one is
    // sought. In "42 (a) b) Z 1" the state is two characters after it.
    const auto close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z') continue;
    found.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return found;
}

std::vector<pid_t> SwayDesk::ProcessesOf(const std::string& program) const {
  std::vector<pid_t> found;
  for (const pid_t pid : Processes()) {
    const std::vector<std::string> args = ProcessArgs(pid);
    // The match is exact: a program started by its full path is not found by its bare name. The
    // test for empty guards args[0].
    if (!args.empty() && args[0] == program) found.push_back(pid);
  }
  return found;
}

}  // namespace e2e
