#pragma once
// The watcher's run (--idle): the session's idle source, the saver as a child
// process, SIGTERM, SIGINT and SIGCHLD, in one poll loop.
#include <string>
#include <vector>

namespace desktop::idle {

// Waits for idle times of `seconds` and starts the hack with `saverArgs`
// at each. Returns the exit status (1 when there is no source, or it went
// away); on SIGTERM or SIGINT it stops the saver and dies by that signal.
int Watch(unsigned seconds, const std::vector<std::string>& saverArgs);

}  // namespace desktop::idle
