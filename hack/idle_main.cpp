// The idle watcher (--idle) as a program of its own, which `binaryledclock
// --idle` becomes by exec with its command line unchanged: while it waits for
// hours, it holds only the idle sources' libraries, not the drawing, the sound
// and the form. It starts the saver as `binaryledclock --saver` from beside
// itself.
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/idle/Watch.h"
#include "desktop/x11/Options.h"

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  desktop::x11::Options options;
  try {
    options = desktop::x11::ParseOptions(args, nullptr);
  } catch (const desktop::x11::BadArguments& bad) {
    std::fprintf(stderr, "binaryledclock: %s; %s\n", bad.what(), desktop::x11::kUsage);
    return 2;
  }
  if (options.mode != desktop::x11::Mode::Idle) {
    std::fprintf(stderr, "binaryledclock: the idle watcher needs --idle SECONDS; %s\n",
                 desktop::x11::kUsage);
    return 2;
  }
  std::vector<std::string> saver = {"--saver"};
  if (!options.chime.empty()) saver.insert(saver.end(), {"--chime", options.chime});
  return desktop::idle::Watch(options.idleSeconds, saver);
}
