/*
 * Starts a compositor in namespaces of its own and runs client programs beside it. The constructor
 * fills a folder and calls Boot, which writes a shell script, runs it under unshare and finds two
 * pids through /proc: leader_, the namespace's first process, and compositor_, a child of it.
 * Inside then builds the command lines that enter leader_'s namespaces with the environment
 * captured from the compositor, and WaitForX, Start and Run go through it. Stop works from leader_
 * as well, so these members must be set by Boot before clients can be started.
 */
#include "IsolatedCompositor.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "Files.h"
#include "Wait.h"

namespace e2e {

namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// The target of a symbolic link, "" when it cannot be read. readlink adds no terminating NUL, so
// the string is built from the returned length; a target over 255 bytes is cut. The links under
// /proc/PID/ns read like "pid:[4026531836]" and fit easily.
std::string Link(const std::string& path) {
  char target[256];
  const ssize_t n = readlink(path.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : "";
}

// One word for sh, whatever it holds.
std::string Quoted(const std::string& word) {
  std::string quoted = "'";
  // A single quote cannot stand inside single quotes, so it closes them, adds an escaped quote and
  // opens them again: it's becomes 'it'\''s'.
  for (const char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// A command for the script with each word quoted by itself, so a space in a path does not split
// it: {"cd", "/a b"} becomes 'cd' '/a b'.
std::string Line(const std::vector<std::string>& words) {
  std::string line;
  for (const std::string& word : words) line += (line.empty() ? "" : " ") + Quoted(word);
  return line;
}

// Splits the NUL-separated entries of /proc/PID/environ at their first '=', so a value may hold
// more of them: "A=b=c" gives A the value "b=c". The kernel shows the environment as it was at
// exec, without what the process set later.
EnvVars Environment(pid_t pid) {
  EnvVars env;
  const std::string all = ReadProcFile("/proc/" + std::to_string(pid) + "/environ");
  for (std::size_t at = 0; at < all.size();) {
    const std::size_t end = all.find('\0', at);
    const std::string entry = all.substr(at, end == std::string::npos ? end : end - at);
    const std::size_t equals = entry.find('=');
    if (equals != std::string::npos) env[entry.substr(0, equals)] = entry.substr(equals + 1);
    if (end == std::string::npos) break;
    // Steps over the NUL; an entry that ends the text without one has already left the loop above.
    at = end + 1;
  }
  return env;
}

// The kernel lists the children of the process's main thread as numbers with spaces between.
// strtol leaves end at its start when no number follows, which ends the loop on an empty list as
// well as after the last pid.
std::vector<pid_t> Children(pid_t pid) {
  std::vector<pid_t> children;
  const std::string list =
      ReadProcFile("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  const char* at = list.c_str();
  char* end = nullptr;
  for (long child = std::strtol(at, &end, 10); end != at; child = std::strtol(at, &end, 10)) {
    children.push_back(static_cast<pid_t>(child));
    at = end;
  }
  return children;
}

}  // namespace

std::string IsolatedCompositor::Unavailable() {
  if (geteuid() != 0) return "needs root (private namespaces, and a user for the compositor)";
  for (const char* program : {"unshare", "nsenter", "setpriv", "dbus-run-session"}) {
    if (!OnPath(program)) return std::string(program) + " is not installed";
  }
  return "";
}

IsolatedCompositor::IsolatedCompositor(const CompositorOptions& options, const std::string& base)
    : user_(options.user) {
  // Checked before the folder is made, so this failure leaves nothing on disk; Boot also relies on
  // argv[0] for its message.
  if (options.argv.empty()) throw std::runtime_error("isolated compositor: no command line");
  folder_ = MakeTempDir(base, "blc-" + options.name + "-");
  runtime_ = folder_ + "/run";
  log_ = folder_ + "/" + options.name + ".log";
  // Mode 0700 and the user's ownership, given just below, are what the XDG base directory
  // specification asks of a runtime folder.
  mkdir(runtime_.c_str(), 0700);
  // The folder is the user's HOME: compositors keep their settings and caches there.
  if (chown(folder_.c_str(), user_, user_) != 0 || chown(runtime_.c_str(), user_, user_) != 0 ||
      chmod(folder_.c_str(), 0755) != 0) {
    throw std::runtime_error("isolated compositor: chown " + folder_ + ": " + std::strerror(errno));
  }
  for (const auto& [path, content] : options.files) {
    // Each folder on the way, then the file, the user's.
    std::filesystem::path made = folder_;
    // For "a/b/c" the loop makes a and then a/b, and gives both to the user; a plain file name has
    // an empty parent and makes none. The result of mkdir is not looked at, as an earlier file may
    // have made the same folder; if it is missing, chown fails and throws.
    const std::filesystem::path relative = std::filesystem::path(path).parent_path();
    for (const auto& part : relative) {
      made /= part;
      mkdir(made.c_str(), 0755);
      if (chown(made.c_str(), user_, user_) != 0) {
        throw std::runtime_error("isolated compositor: chown " + made.string());
      }
    }
    const std::string file = folder_ + "/" + path;
    WriteFile(file, content);
    if (chown(file.c_str(), user_, user_) != 0) {
      throw std::runtime_error("isolated compositor: chown " + file);
    }
  }
  for (const std::string& program : options.programs) Install(program);
  clientEnv_["DISPLAY"] = ":0";
  // A constructor that throws does not get its destructor run. The Process member would be
  // destroyed, but that kills unshare alone, so the namespace has to be ended here.
  try {
    Boot(options);
  } catch (...) {
    Stop();  // the folder stays, with the compositor's log
    throw;
  }
}

void IsolatedCompositor::Boot(const CompositorOptions& options) {
  // Inside the new mount namespace: a /tmp of its own (XWayland takes the
  // lowest free display number and its lock files live there), with the
  // folder carried over through /mnt so it keeps its path.
  const std::string& f = folder_;
  // With set -e a failed mount or setup command ends the script, and unshare with it, so Boot sees
  // the exit and does not wait for a compositor on a half-made desk.
  std::string script = "set -e\n";
  script += Line({"mount", "--bind", f, "/mnt"}) + "\n";
  script += "mount -t tmpfs -o mode=1777 tmpfs /tmp\n";
  // The new /tmp is empty, so a folder below it must be made again as a mount point; for a folder
  // elsewhere -p accepts the one that is there.
  script += Line({"mkdir", "-p", f}) + "\n";
  // Made by root but writable for everyone, since the X server runs as the desk's user and puts
  // its socket here.
  script += "mkdir -m 1777 /tmp/.X11-unix\n";
  script += Line({"mount", "--bind", "/mnt", f}) + "\n";
  script += "umount /mnt\n";
  for (const std::string& path : options.hidden) {
    script += Line({"mount", "-t", "tmpfs", "-o", "mode=755", "tmpfs", path}) + "\n";
  }
  // These come after the hidden paths are covered, so a setup command can fill the empty tmpfs,
  // and before setpriv, while the script is still root.
  for (const std::vector<std::string>& command : options.setup) script += Line(command) + "\n";
  script += Line({"cd", f}) + "\n";
  // The namespace's first process becomes dbus-run-session, as the user, whose
  // child is the compositor.
  std::vector<std::string> exec = {"env", "-i", "XDG_RUNTIME_DIR=" + runtime_, "HOME=" + f,
                                   "PATH=/usr/local/bin:/usr/bin:/bin"};
  // Appended after the fixed three: env takes its assignments in order, so an XDG_RUNTIME_DIR,
  // HOME or PATH given here replaces the one above.
  for (const auto& [name, value] : options.env) exec.push_back(name + "=" + value);
  const std::string user = std::to_string(user_);
  exec.insert(exec.end(), {"setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups",
                           "dbus-run-session", "--"});
  exec.insert(exec.end(), options.argv.begin(), options.argv.end());
  // With exec, sh, env, setpriv and dbus-run-session replace one another in the same pid. So
  // leader_ stays right whenever it is read, and the compositor is a direct child of it, where the
  // search below looks.
  script += "exec " + Line(exec) + "\n";
  WriteFile(folder_ + "/start.sh", script);

  SpawnOptions spawn;
  // A new pid namespace takes in the children of the caller, not the caller, hence --fork: unshare
  // stays outside as the parent and its child is pid 1 inside. --mount-proc gives the desk a /proc
  // that shows its own pids.
  spawn.argv = {"unshare", "--mount",      "--net", "--pid",
                "--fork",  "--mount-proc", "sh",    folder_ + "/start.sh"};
  spawn.stdoutPath = log_;
  spawn.stderrPath = log_;
  namespace_ = Process(spawn);

  WaitUntil([&] { return !Children(namespace_.Pid()).empty() || namespace_.Exited(); }, seconds(5));
  const std::vector<pid_t> first = Children(namespace_.Pid());
  if (first.empty())
    throw std::runtime_error("isolated compositor: unshare did not start: " + Log());
  leader_ = first.front();
  // Processes compares this link with that of other processes to tell who belongs to the desk, so
  // it is read here while the leader is alive.
  pidNamespace_ = Link("/proc/" + std::to_string(leader_) + "/ns/pid");

  // The compositor is the child that has the session bus (dbus-daemon, the
  // other one, is started before the address is known).
  const bool found = WaitUntil(
      [&] {
        // Ends the wait early when the script or the compositor has failed; the check after the
        // wait tells this from success.
        if (namespace_.Exited()) return true;
        for (const pid_t child : Children(leader_)) {
          const std::vector<std::string> args = ProcessArgs(child);
          EnvVars env = Environment(child);
          if (!args.empty() && args[0] != "dbus-daemon" && env.count("DBUS_SESSION_BUS_ADDRESS")) {
            compositor_ = child;
            // Kept as the base of the clients' environment in Inside: it holds the session bus
            // address, which is not known before the bus runs.
            compositorEnv_ = std::move(env);
            return true;
          }
        }
        return false;
      },
      seconds(10));
  if (!found || namespace_.Exited() || compositor_ <= 0) {
    throw std::runtime_error("isolated compositor: " + options.argv[0] +
                             " did not start: " + Log());
  }
}

void IsolatedCompositor::Stop() noexcept {
  // The namespace's first process: when it goes, the kernel ends and reaps
  // every other process of the namespace.
  if (leader_ > 0 && !namespace_.Exited()) ::kill(leader_, SIGKILL);
  // unshare ends by itself when its child is gone; Kill then has nothing to do, and is there for
  // one that outlasts the five seconds. If Boot failed before the spawn, both return at once.
  namespace_.WaitExit(seconds(5));
  namespace_.Kill();
}

IsolatedCompositor::~IsolatedCompositor() {
  // The desk must be down before its folder is removed, or its processes could still be writing
  // there. BLC_E2E_KEEP keeps the folder with any value, even an empty one.
  Stop();
  if (!keep_ && !std::getenv("BLC_E2E_KEEP")) RemoveTree(folder_);
}

std::string IsolatedCompositor::Log() const { return ReadFile(log_); }

bool IsolatedCompositor::Runs() {
  // The namespace comes first: after its end compositor_ may be the pid of an unrelated process.
  if (namespace_.Exited() || compositor_ <= 0) return false;
  const std::string stat = ReadProcFile("/proc/" + std::to_string(compositor_) + "/stat");
  // In "42 (sway) S 1" the state letter stands two places after the last ')', and the name in
  // brackets may hold a ')' itself. Z is a zombie, which counts as ended.
  const auto close = stat.rfind(')');
  return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

std::string IsolatedCompositor::WaitForSocket(
    const std::function<bool(const std::string&)>& accepts, std::chrono::milliseconds timeout) {
  std::string found;
  WaitUntil(
      [&] {
        // Stops waiting once the compositor has ended; found is then still empty and the code
        // below throws with the log.
        if (!Runs()) return true;
        for (const auto& entry : std::filesystem::directory_iterator(runtime_)) {
          const std::string name = entry.path().filename();
          // With several accepted names the last one listed wins, and the order of a directory is
          // not defined. The predicate should fit one name: libwayland, for one, puts
          // wayland-0.lock beside wayland-0.
          if (accepts(name)) found = name;
        }
        return !found.empty();
      },
      timeout);
  if (found.empty()) {
    throw std::runtime_error("isolated compositor: no socket came in " + runtime_ +
                             (Runs() ? "" : ", the compositor ended") + ": " + Log());
  }
  return found;
}

std::string IsolatedCompositor::WaitForSocket(const std::string& name,
                                              std::chrono::milliseconds timeout) {
  return WaitForSocket([&](const std::string& seen) { return seen == name; }, timeout);
}

void IsolatedCompositor::WaitForX(std::chrono::milliseconds timeout) {
  std::string last;
  const bool up = WaitUntil(
      [&] {
        if (!Runs()) return true;
        SpawnOptions probe;
        probe.argv = Inside({"xdpyinfo"}, {});
        probe.stderrPath = folder_ + "/xdpyinfo.err";
        // Not done through Run, which throws on a failing status: here a failure just means that
        // the display is not up yet and is tried again. The error file is opened for appending, so
        // last gathers the messages of the tries so far.
        const bool connected = RunToEnd(probe, seconds(3)) == 0;
        last = ReadFile(probe.stderrPath);
        return connected;
      },
      timeout, milliseconds(50));
  std::remove((folder_ + "/xdpyinfo.err").c_str());
  // up is also true when the compositor ended during the wait, so Runs is asked again.
  if (!up || !Runs()) {
    throw std::runtime_error("isolated compositor: no X display " + clientEnv_["DISPLAY"] +
                             (Runs() ? "" : " (the compositor ended)") + ": " + last + Log());
  }
}

void IsolatedCompositor::SetClientEnv(const std::string& name, const std::string& value) {
  clientEnv_[name] = value;
}

std::string IsolatedCompositor::Install(const std::string& program) {
  const std::string bin = folder_ + "/bin";
  // May exist already from an earlier program. This bin is not on the PATH that Boot sets, so
  // callers start the copy by the path returned.
  mkdir(bin.c_str(), 0755);
  const std::string copy = bin + "/" + std::filesystem::path(program).filename().string();
  CopyFile(program, copy);
  chmod(copy.c_str(), 0755);
  return copy;
}

// Builds the line from the outside in: nsenter needs root to enter the namespaces, setpriv then
// drops to the desk's user, and env -i starts the program with the listed variables alone. Valid
// once Boot has set leader_.
std::vector<std::string> IsolatedCompositor::Inside(const std::vector<std::string>& argv,
                                                    const EnvVars& env) const {
  const std::string user = std::to_string(user_);
  // --root: entering a mount namespace sets the root to the namespace's own,
  // which in a chroot (the Debian 13 root) is the machine's, not the desk's.
  std::vector<std::string> line = {"nsenter",
                                   "-t",
                                   std::to_string(leader_),
                                   "-m",
                                   "-n",
                                   "-p",
                                   "--root",
                                   "--",
                                   "setpriv",
                                   "--reuid=" + user,
                                   "--regid=" + user,
                                   "--clear-groups",
                                   "env",
                                   "-i"};
  // Later layers replace earlier ones: the compositor's environment, TZ, the clients' settings,
  // then the caller's. So DISPLAY is ":0" from clientEnv_ whatever the compositor had, unless env
  // names another.
  EnvVars all = compositorEnv_;
  // The same local time as the test reads.
  if (const char* zone = std::getenv("TZ")) all["TZ"] = zone;
  for (const auto& [name, value] : clientEnv_) all[name] = value;
  for (const auto& [name, value] : env) all[name] = value;
  for (const auto& [name, value] : all) line.push_back(name + "=" + value);
  line.insert(line.end(), argv.begin(), argv.end());
  return line;
}

Process IsolatedCompositor::Start(const std::vector<std::string>& argv, const std::string& logName,
                                  const EnvVars& env) {
  SpawnOptions options;
  options.argv = Inside(argv, env);
  options.stdoutPath = folder_ + "/" + logName + ".out";
  options.stderrPath = folder_ + "/" + logName + ".err";
  // The pid held is nsenter's, so a SIGKILL through this Process hits nsenter and not the program;
  // ProcessesOf finds the program's own pid.
  return Process(options);
}

std::string IsolatedCompositor::Run(const std::vector<std::string>& argv,
                                    std::chrono::milliseconds timeout, const EnvVars& env) {
  // The counter gives each run files of its own, as output is appended and would otherwise mix
  // with an earlier run's. The first run of /usr/bin/grim writes 1-grim.out and 1-grim.err, which
  // stay when it fails or times out.
  const std::string log = folder_ + "/" + std::to_string(++logs_) + "-" +
                          std::filesystem::path(argv.at(0)).filename().string();
  SpawnOptions options;
  options.argv = Inside(argv, env);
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

std::vector<pid_t> IsolatedCompositor::Processes() const {
  std::vector<pid_t> found;
  // Link gives "" for a process it cannot read, so an empty pidNamespace_ would match strangers.
  if (pidNamespace_.empty()) return found;
  DIR* proc = opendir("/proc");
  if (!proc) return found;
  while (dirent* entry = readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    // Skips entries that are not wholly a number, such as self or meminfo.
    if (pid <= 0 || *end != '\0') continue;
    const std::string folder = "/proc/" + std::string(entry->d_name);
    // A process that has just gone gives "" and is passed over, as is one in a further pid
    // namespace made inside the desk.
    if (Link(folder + "/ns/pid") != pidNamespace_) continue;
    // A zombie has ended; only its parent's wait is still to come.
    const std::string stat = ReadProcFile(folder + "/stat");
    const auto close = stat.rfind(')');
    if (close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z') continue;
    found.push_back(static_cast<pid_t>(pid));
  }
  closedir(proc);
  return found;
}

std::vector<pid_t> IsolatedCompositor::ProcessesOf(const std::string& program) const {
  std::vector<pid_t> found;
  for (const pid_t pid : Processes()) {
    const std::vector<std::string> args = ProcessArgs(pid);
    // Compared as spelled: a program started by its full path is not found by its bare name.
    if (!args.empty() && args[0] == program) found.push_back(pid);
  }
  return found;
}

}  // namespace e2e
