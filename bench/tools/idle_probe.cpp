// Times the idle watcher from the end of the idle time to the saver's first
// frame on the X screen, over several idle times in one run:
//   idle_probe IDLE_SECONDS CYCLES -- PROGRAM [ARGS...]
// Paints the root grey, sends a key through XTEST (the last input: the X
// server's idle time counts from it), starts the program in a process group
// of its own, and then CYCLES times waits for the saver's look (black corners,
// red lamps in a black centre, as frame_probe's), reports how long after the
// last input plus IDLE_SECONDS it was first seen, and ends the saver with a
// key, which is the next cycle's last input. The last input's time is taken
// once XSync returns, when the server has handled the key: a round trip after
// its own time at most. The screen is sampled every 2 ms.
// Prints "late_ms=<ms>" per cycle (negative: shown before the idle time
// ended), then "pid=<pid> cycles=<seen>", and ends the program by SIGTERM.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

constexpr unsigned long kGreyRoot = 0x404040;

struct Counts {
  long black = 0, red = 0, total = 0;
};

bool Grab(Display* display, Window root, int x, int y, int w, int h, Counts& counts) {
  XImage* image = XGetImage(display, root, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                            AllPlanes, ZPixmap);
  if (!image) return false;
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      const unsigned long pixel = XGetPixel(image, col, row);
      const int r = static_cast<int>(pixel >> 16 & 0xff), g = static_cast<int>(pixel >> 8 & 0xff),
                b = static_cast<int>(pixel & 0xff);
      ++counts.total;
      if (r < 8 && g < 8 && b < 8) ++counts.black;
      if (r >= 40 && r > 2 * g && r > 2 * b) ++counts.red;
    }
  }
  XDestroyImage(image);
  return true;
}

bool CornersBlack(Display* display, Window root, int width, int height) {
  for (const auto& corner :
       {std::pair{0, 0}, {width - 4, 0}, {0, height - 4}, {width - 4, height - 4}}) {
    Counts c;
    if (!Grab(display, root, corner.first, corner.second, 4, 4, c) || c.black != c.total) {
      return false;
    }
  }
  return true;
}

// The corners first: four small reads while the saver is not there.
bool SaverShown(Display* display, Window root, int width, int height) {
  if (!CornersBlack(display, root, width, height)) return false;
  Counts centre;
  const int w = width / 2, h = height / 2;
  if (!Grab(display, root, (width - w) / 2, (height - h) / 2, w, h, centre)) return false;
  return centre.black * 2 > centre.total && centre.red >= 200;
}

// A key pressed and released; the time once the server has handled both.
Clock::time_point Key(Display* display, KeyCode code) {
  XTestFakeKeyEvent(display, code, True, CurrentTime);
  XTestFakeKeyEvent(display, code, False, CurrentTime);
  XSync(display, False);
  return Clock::now();
}

template <typename Predicate>
bool WaitFor(Predicate done, Clock::time_point until, pid_t pid) {
  while (Clock::now() < until) {
    if (done()) return true;
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == pid) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return false;
}

int Usage() {
  std::fputs("usage: idle_probe IDLE_SECONDS CYCLES -- PROGRAM [ARGS...]\n", stderr);
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::strcmp(argv[3], "--") != 0) return Usage();
  const long idleSeconds = std::atol(argv[1]);
  const int cycles = std::atoi(argv[2]);
  if (idleSeconds < 1 || cycles < 1) return Usage();

  Display* display = XOpenDisplay(nullptr);
  int event = 0, error = 0, major = 0, minor = 0;
  if (!display || !XTestQueryExtension(display, &event, &error, &major, &minor)) {
    std::fputs("idle_probe: no display with XTEST\n", stderr);
    return 69;
  }
  const Window root = DefaultRootWindow(display);
  const int width = DisplayWidth(display, DefaultScreen(display));
  const int height = DisplayHeight(display, DefaultScreen(display));
  const KeyCode key = XKeysymToKeycode(display, XK_a);
  XSetWindowBackground(display, root, kGreyRoot);
  XClearWindow(display, root);
  XSync(display, False);
  if (SaverShown(display, root, width, height)) {
    std::fputs("idle_probe: the screen shows the saver already\n", stderr);
    return 65;
  }

  Clock::time_point lastInput = Key(display, key);
  const pid_t pid = fork();
  if (pid < 0) return 71;
  if (pid == 0) {
    setpgid(0, 0);
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) dup2(devNull, STDOUT_FILENO);
    execvp(argv[4], argv + 4);
    std::perror("idle_probe: exec");
    _exit(127);
  }
  setpgid(pid, pid);

  const auto idle = std::chrono::seconds(idleSeconds);
  int seen = 0;
  bool ended = true;  // each saver by its key
  for (; seen < cycles && ended; ++seen) {
    Clock::time_point shownAt;
    const bool shown = WaitFor(
        [&] {
          if (!SaverShown(display, root, width, height)) return false;
          shownAt = Clock::now();
          return true;
        },
        lastInput + idle + std::chrono::seconds(10), pid);
    if (!shown) {
      std::fprintf(stderr, "idle_probe: no saver in cycle %d\n", seen + 1);
      break;
    }
    const double late =
        std::chrono::duration<double, std::milli>(shownAt - (lastInput + idle)).count();
    std::printf("late_ms=%.1f\n", late);
    std::fflush(stdout);
    lastInput = Key(display, key);
    ended = WaitFor([&] { return !CornersBlack(display, root, width, height); },
                    lastInput + std::chrono::seconds(3), pid);
    if (!ended)
      std::fprintf(stderr, "idle_probe: a key did not end the saver in cycle %d\n", seen + 1);
  }
  std::printf("pid=%d cycles=%d\n", static_cast<int>(pid), seen);
  std::fflush(stdout);
  kill(-pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  XCloseDisplay(display);
  return seen == cycles && ended ? 0 : 2;
}
