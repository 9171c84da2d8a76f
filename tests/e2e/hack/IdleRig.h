#pragma once
// What a plain X desk runs beside the saver: a window manager, the programs
// that start it when the session is idle, and the login manager one of them
// asks. Each is a child of the test, ended by its own id.
#include <string>
#include <vector>

#include "Process.h"

namespace e2e {

// openbox on a display, with Debian's settings or the placement given; ready
// once it has announced itself on the root window.
class Openbox {
 public:
  // placementMonitor: "Primary" (Debian's choice), "Mouse", ...
  Openbox(const std::string& display, const std::string& folder,
          const std::string& placementMonitor = "Primary");
  ~Openbox();
  Openbox(const Openbox&) = delete;
  Openbox& operator=(const Openbox&) = delete;

 private:
  Process process_;
};

// A private bus with a stand-in for the login manager on it, answering what
// xss-lock asks; the calls it got are written to a log.
class StandInLogind {
 public:
  explicit StandInLogind(const std::string& folder);
  ~StandInLogind();
  StandInLogind(const StandInLogind&) = delete;
  StandInLogind& operator=(const StandInLogind&) = delete;

  // For DBUS_SYSTEM_BUS_ADDRESS.
  const std::string& Address() const { return address_; }
  std::string Calls() const;

 private:
  std::string address_, log_;
  Process bus_, service_;
};

// Quotes a word for /bin/sh.
std::string ShellQuoted(const std::string& word);

}  // namespace e2e
