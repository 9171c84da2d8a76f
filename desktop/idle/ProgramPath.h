#pragma once
// The hack and its idle watcher are two programs installed side by side, each
// starting the other: found beside this one, by no path built in, so the build
// tree and any install prefix work alike.
#include <string>

namespace desktop::idle {

inline constexpr const char* kSaverProgram = "binaryledclock";
inline constexpr const char* kIdleWatcher = "binaryledclock-idle";

// The program `name` in the folder of this process's own file; empty when
// that is unknown (never a bare name, which exec would take from the working
// folder).
std::string ProgramBesideThis(const char* name);

}  // namespace desktop::idle
