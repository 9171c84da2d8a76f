#pragma once
// A Wayland compositor (sway, KWin, gnome-shell, labwc, ...) run for a test in
// fresh mount, network and pid namespaces, as an unprivileged user, under a
// session bus of its own (dbus-run-session). Its /tmp and XDG_RUNTIME_DIR are
// private, so its XWayland (":0" inside) never meets the machine's other X
// displays; clients enter the namespaces with nsenter and setpriv and get the
// compositor's environment. Ending the namespace's first process ends every
// process of the desk. Needs root to start.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Process.h"

namespace e2e {

struct CompositorOptions {
  // The compositor's command line; argv[0] is looked up on PATH inside. It
  // starts in the folder, so a relative path names a file of `files`.
  std::vector<std::string> argv;
  // Added to its environment, which is otherwise XDG_RUNTIME_DIR, HOME (the
  // folder) and PATH alone.
  EnvVars env;
  // Written into the folder before the start, by paths relative to it
  // (".config/kwinrc"), owned by the desk's user as the folders made for them.
  std::map<std::string, std::string> files;
  // Copied into the folder's bin/ before the start, executable by the user
  // (a compositor's binary without the file capability it cannot have here).
  std::vector<std::string> programs;
  // The folder's prefix under base, and the name of the compositor's log.
  std::string name = "compositor";
  // Paths covered by an empty tmpfs inside (a host's /run/systemd, say); each
  // must exist.
  std::vector<std::string> hidden;
  // Run as root inside, in order, before the compositor starts.
  std::vector<std::vector<std::string>> setup;
  // The desk's user: compositors refuse root, and clients must share its uid.
  uid_t user = 65534;
};

class IsolatedCompositor {
 public:
  // Why such a desk cannot run on this machine ("" when it can).
  static std::string Unavailable();

  // Starts it in a new folder under base and returns once the compositor's
  // process runs (use WaitForSocket or WaitForX for more); throws
  // std::runtime_error.
  IsolatedCompositor(const CompositorOptions& options, const std::string& base);
  ~IsolatedCompositor();  // ends every process of the desk
  IsolatedCompositor(const IsolatedCompositor&) = delete;
  IsolatedCompositor& operator=(const IsolatedCompositor&) = delete;

  // The desk's folder (the user's HOME): the same path inside and outside,
  // readable by the desk's user.
  const std::string& Folder() const { return folder_; }
  const std::string& RuntimeDir() const { return runtime_; }
  // The compositor's output so far (stdout and stderr).
  std::string Log() const;
  // Keeps the folder after the end (logs, screenshots).
  void Keep() { keep_ = true; }
  // The compositor's process as this process sees it; whether it still runs.
  pid_t CompositorPid() const { return compositor_; }
  bool Runs();

  // Waits for a socket (or any file) in the runtime folder whose name the
  // predicate accepts; its name. Throws when none comes, or the compositor ended.
  std::string WaitForSocket(const std::function<bool(const std::string&)>& accepts,
                            std::chrono::milliseconds timeout);
  std::string WaitForSocket(const std::string& name, std::chrono::milliseconds timeout);
  // Waits until an X client can connect to the display inside (":0" unless
  // set with SetClientEnv), which starts a lazy XWayland; throws when none can.
  void WaitForX(std::chrono::milliseconds timeout);

  // Every client started from now on gets this in its environment.
  void SetClientEnv(const std::string& name, const std::string& value);
  // Copies a program into the folder, where the desk's user may run it; its path.
  std::string Install(const std::string& program);
  // Starts a program inside, as the desk's user, with the compositor's
  // environment plus the clients' plus env. The Process is nsenter's, which
  // ends with the program's status. Output goes to logName.out and .err in the folder.
  Process Start(const std::vector<std::string>& argv, const std::string& logName,
                const EnvVars& env = {});
  // Runs a program inside to its end; its stdout. Throws when it fails.
  std::string Run(const std::vector<std::string>& argv,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10),
                  const EnvVars& env = {});
  // The command line that runs argv inside, for a Process of the caller's own.
  std::vector<std::string> Inside(const std::vector<std::string>& argv, const EnvVars& env) const;

  // Pids (as this process sees them) of the desk's live processes, and of
  // those among them whose first argument is program.
  std::vector<pid_t> Processes() const;
  std::vector<pid_t> ProcessesOf(const std::string& program) const;

 private:
  void Boot(const CompositorOptions& options);
  void Stop() noexcept;

  std::string folder_, runtime_, log_;
  uid_t user_;
  Process namespace_;  // unshare, whose child is the namespace's first process
  pid_t leader_ = -1;
  pid_t compositor_ = -1;
  std::string pidNamespace_;
  EnvVars compositorEnv_, clientEnv_;
  int logs_ = 0;
  bool keep_ = false;
};

}  // namespace e2e
