#pragma once
// What a host's screen saver of a desktop (MATE's, Xfce's) needs of a user's
// session before its own settings: the user's home and runtime folders, the
// package's files where the package puts them, a screen, a session bus of the
// user's own and the environment the session's programs get. Needs root.
#include <string>

#include "PackageRoot.h"
#include "Process.h"
#include "TestUser.h"
#include "VirtualScreen.h"
#include "XSession.h"

namespace e2e {

// The package's theme as the desktops' screen savers name it (its menu entry).
constexpr char kHostTheme[] = "screensavers-binaryledclock";

class HostSession {
 public:
  // name: the folder's under HackScreen::Folder(); desktop: XDG_CURRENT_DESKTOP;
  // lister: the script that lists the host's themes as its preferences dialog
  // does, copied into the folder. Throws std::runtime_error.
  HostSession(const TestUser& user, const std::string& name, const std::string& desktop,
              const std::string& lister);
  ~HostSession();  // ends the bus
  HostSession(const HostSession&) = delete;
  HostSession& operator=(const HostSession&) = delete;

  const std::string& Folder() const { return folder_; }
  const PackageRoot& Package() const { return package_; }
  VirtualScreen& Screen() { return screen_; }
  XSession& X() { return x_; }
  // DISPLAY, HOME, XDG_*, the bus (without NO_AT_BRIDGE the accessibility
  // bus starts as well).
  const EnvVars& Env() const { return env_; }
  // The lister's output, run as the user in the package's root; throws when it fails.
  std::string Themes() const;
  // The host's list (Themes) has kHostTheme with the installed hack's command
  // line; host names it in the failure ("MATE's screen saver").
  void ExpectThemeListed(const std::string& host) const;

 private:
  const TestUser& user_;
  std::string folder_;
  PackageRoot package_;
  std::string lister_;
  VirtualScreen screen_;
  XSession x_;
  EnvVars env_;
  Process bus_;
};

}  // namespace e2e
