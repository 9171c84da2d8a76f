#pragma once
// A Wine prefix of its own: booted once, its registry imported with regedit,
// one persistent wineserver, and every process of it killed at the end.
#include <string>
#include <vector>

#include "Process.h"

namespace e2e {

class WinePrefix {
 public:
  WinePrefix(std::string directory, std::string logDirectory);
  ~WinePrefix();  // stops everything
  WinePrefix(const WinePrefix&) = delete;
  WinePrefix& operator=(const WinePrefix&) = delete;

  // The variables every wine command of this prefix runs with.
  EnvVars Env(const std::string& display) const;
  const std::string& Directory() const { return directory_; }
  std::string DriveC() const { return directory_ + "/drive_c"; }
  // "C:\a\b" for a path under drive_c given as "a/b".
  static std::string WindowsPath(const std::string& underDriveC);

  // The wineserver program: on the PATH, or where the release keeps it beside
  // Wine's own loader (Debian 14's Wine 10, from unstable, has none in
  // /usr/bin); "" when there is none.
  static std::string Server();
  // What of Wine is missing, "" when nothing.
  static std::string Missing();
  // Whether the machine's release has Wine: Debian 14 holds it in unstable.
  // An unknown release counts as having it, so a missing Wine fails there.
  static bool ReleaseHasWine();

  void Boot(const std::string& display);
  // Imports a .reg text with regedit /S.
  void ImportRegistry(const std::string& display, const std::string& regText);
  // Keeps one wineserver alive (-p) until Stop; returns once it is up and its
  // session has started.
  void StartServer(const std::string& display);
  // wineserver -k, then waits for the server to go.
  void Stop();
  // Processes of this prefix still alive.
  std::vector<pid_t> LiveProcesses() const;
  // Whether the session's own start-up programs still run.
  bool SessionStarting() const;

 private:
  std::string directory_;
  std::string logDirectory_;
};

}  // namespace e2e
