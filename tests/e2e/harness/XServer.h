#pragma once
// Starting an X server on the first free display number, as several runs on
// one machine race for them.
#include <functional>
#include <string>
#include <vector>

#include "Process.h"

namespace e2e {

struct StartedServer {
  std::string display;  // ":N"
  Process process;
};

// Tries display numbers from BLC_E2E_DISPLAY_FIRST (default 90) on; argv
// gives the server's command line for a display. Throws when none answers.
StartedServer StartXServer(const std::function<std::vector<std::string>(const std::string&)>& argv,
                           const std::string& logPath = "/dev/null");

}  // namespace e2e
