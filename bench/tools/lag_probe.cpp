// Launches a program at a set phase of the wall clock's second and reports,
// for each new second it shows, how far past the full second the change was
// first seen: it samples one area of the screen with XGetImage every 2 ms.
//   lag_probe X Y W H PHASE_MS SETTLE_MS SECONDS -- PROGRAM [ARGS...]
// Waits until the wall clock is PHASE_MS past a second, starts the program in
// a process group of its own, lets it settle, watches for SECONDS, ends it.
// Prints "lag_ms=<ms>" for each change, then "changes=<n>".
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

namespace {

long long WallUs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

bool Grab(Display* display, int x, int y, int w, int h, std::vector<unsigned long>& pixels) {
  XImage* image = XGetImage(display, DefaultRootWindow(display), x, y, static_cast<unsigned>(w),
                            static_cast<unsigned>(h), AllPlanes, ZPixmap);
  if (!image) return false;
  pixels.clear();
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) pixels.push_back(XGetPixel(image, col, row));
  }
  XDestroyImage(image);
  return true;
}

int Usage() {
  std::fputs("usage: lag_probe X Y W H PHASE_MS SETTLE_MS SECONDS -- PROGRAM [ARGS...]\n", stderr);
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 10 || std::strcmp(argv[8], "--") != 0) return Usage();
  const int x = std::atoi(argv[1]), y = std::atoi(argv[2]);
  const int w = std::atoi(argv[3]), h = std::atoi(argv[4]);
  const long long phaseMs = std::atoll(argv[5]);
  const long settleMs = std::atol(argv[6]), seconds = std::atol(argv[7]);
  if (w <= 0 || h <= 0 || seconds <= 0) return Usage();

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("lag_probe: cannot open the display\n", stderr);
    return 69;
  }

  const long long wait = (phaseMs * 1000 - WallUs() % 1000000 + 2000000) % 1000000;
  std::this_thread::sleep_for(std::chrono::microseconds(wait));
  const pid_t pid = fork();
  if (pid < 0) return 71;
  if (pid == 0) {
    setpgid(0, 0);
    execvp(argv[9], argv + 9);
    std::perror("lag_probe: exec");
    _exit(127);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(settleMs));

  using Clock = std::chrono::steady_clock;
  std::vector<unsigned long> before, now;
  const auto start = Clock::now();
  const auto end = start + std::chrono::seconds(seconds);
  long long lastChangeUs = 0;
  int changes = 0;
  bool have = false;
  for (auto next = start; Clock::now() < end; next += std::chrono::milliseconds(2)) {
    std::this_thread::sleep_until(next);
    if (!Grab(display, x, y, w, h, now)) break;
    const long long wall = WallUs();
    // One change a second: a face redrawn in pieces counts once.
    if (have && now != before && wall - lastChangeUs > 200000) {
      std::printf("lag_ms=%.1f\n", (wall % 1000000) / 1000.0);
      lastChangeUs = wall;
      ++changes;
    }
    before.swap(now);
    have = true;
  }
  std::printf("changes=%d\n", changes);
  std::fflush(stdout);
  kill(-pid, SIGTERM);
  for (int i = 0; i < 50 && waitpid(pid, nullptr, WNOHANG) == 0; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  kill(-pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  XCloseDisplay(display);
  return 0;
}
