/*
 * Builds a user's desktop session step by step: folders, the package's root, a screen, the
 * environment and a session bus run as that user. The constructor returns only once the bus has
 * its socket, so a host can be started with Env() right after it. Themes then runs the copied
 * lister inside the package's root with that same environment.
 */
#include "HostSession.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <utility>

#include "Files.h"
#include "HackRun.h"
#include "Wait.h"

namespace e2e {

namespace {

// A folder that already exists is an error as well, so each session needs a name of its own.
void MakeFolder(const std::string& path, mode_t mode) {
  // chmod too: mkdir's mode passes the umask.
  if (mkdir(path.c_str(), mode) != 0 || chmod(path.c_str(), mode) != 0) {
    throw std::runtime_error("host session: " + path + ": " + std::strerror(errno));
  }
}

// The session's folder with the user's home and runtime folders in it.
std::string MakeFolders(const TestUser& user, const std::string& name) {
  const std::string folder = HackScreen::Folder() + "/" + name;
  const std::string home = folder + "/home", runtime = folder + "/run";
  // The user must be able to pass through the shared folder to reach the home below it.
  if (chmod(HackScreen::Folder().c_str(), 0755) != 0) {
    throw std::runtime_error("host session: chmod " + HackScreen::Folder());
  }
  MakeFolder(folder, 0755);
  MakeFolder(home, 0700);
  MakeFolder(runtime, 0700);
  // Only these two change owner, before the bus starts, because the bus makes its socket in the
  // runtime folder as the user.
  if (RunCommand({"chown", user.Name(), home, runtime}) != 0) {
    throw std::runtime_error("host session: chown to " + user.Name() + " failed");
  }
  return folder;
}

}  // namespace

// Keeps a reference to user, which must outlive the session. The folders are made while folder_ is
// initialised, before the members whose paths lie below it.
HostSession::HostSession(const TestUser& user, const std::string& name, const std::string& desktop,
                         const std::string& lister)
    : user_(user),
      folder_(MakeFolders(user, name)),
      package_(folder_ + "/root"),
      lister_(folder_ + "/" + std::filesystem::path(lister).filename().string()),
      screen_(1280, 720),
      x_(screen_.Display()) {
  CopyFile(lister, lister_);
  if (chmod(lister_.c_str(), 0755) != 0) throw std::runtime_error("host session: chmod " + lister_);

  const std::string runtime = folder_ + "/run";
  const std::string bus = "unix:path=" + runtime + "/bus";
  env_ = {{"DISPLAY", screen_.Display()},
          {"HOME", folder_ + "/home"},
          {"XDG_RUNTIME_DIR", runtime},
          {"XDG_CURRENT_DESKTOP", desktop},
          {"XDG_DATA_DIRS", "/usr/local/share:/usr/share"},
          {"XDG_CONFIG_DIRS", "/etc/xdg"},
          {"DBUS_SESSION_BUS_ADDRESS", bus},
          {"NO_AT_BRIDGE", "1"}};
  SpawnOptions busOptions;
  busOptions.argv = user_.Command(
      env_, {"dbus-daemon", "--session", "--nofork", "--nosyslog", "--address=" + bus});
  busOptions.stderrPath = folder_ + "/bus.log";
  bus_ = Process(busOptions);
  // The socket's file is the sign that the daemon listens.
  if (!WaitUntil([&] { return FileExists(runtime + "/bus"); }, std::chrono::seconds(10))) {
    throw std::runtime_error("host session: no bus: " + ReadFile(folder_ + "/bus.log"));
  }
}

HostSession::~HostSession() {
  // runuser passes the signal on to the bus.
  if (bus_.Started() && !bus_.Exited()) bus_.Signal(SIGTERM);
}

std::string HostSession::Themes() const {
  const std::string themes = folder_ + "/themes.txt";
  // The package's root is the outer command and the change of user the inner one. The output goes
  // to a file, which also supplies the text of the error.
  if (RunCommand(package_.Command(user_.Command(env_, {"/usr/bin/python3", lister_})), themes) !=
      0) {
    throw std::runtime_error("host session: the theme lister failed: " + ReadFile(themes));
  }
  return ReadFile(themes);
}

void HostSession::ExpectThemeListed(const std::string& host) const {
  const std::string themes = Themes();
  // The tab and the newline enclose the command line, so an entry with further options after
  // --root does not match.
  EXPECT_NE(themes.find(std::string(kHostTheme) + "\t" + kInstalledHack + " --root\n"),
            std::string::npos)
      << "not in the list of " << host << ":\n"
      << themes;
}

}  // namespace e2e
