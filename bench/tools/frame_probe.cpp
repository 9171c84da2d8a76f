// Launches a program and reports how long it took until its first frame is
// on the X screen. The root is painted grey first, so neither expected look
// can be met before the program draws:
//   saver: black corners and a black centre with at least one red lamp in it;
//   clock: a white face with dark text in the top-left quarter.
// Prints "pid=<pid> first_frame_ms=<ms>" and leaves the program running.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <thread>
#include <utility>

namespace {

struct Rgb {
  int r, g, b;
};

struct Counts {
  long black = 0, red = 0, white = 0, total = 0;
};

constexpr unsigned long kGreyRoot = 0x404040;

Rgb Split(unsigned long pixel) {
  return {static_cast<int>(pixel >> 16 & 0xff), static_cast<int>(pixel >> 8 & 0xff),
          static_cast<int>(pixel & 0xff)};
}

bool Grab(Display* display, Window root, int x, int y, int w, int h, Counts& counts) {
  XImage* image = XGetImage(display, root, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                            AllPlanes, ZPixmap);
  if (!image) return false;
  for (int row = 0; row < h; ++row) {
    for (int col = 0; col < w; ++col) {
      const Rgb c = Split(XGetPixel(image, col, row));
      ++counts.total;
      if (c.r < 8 && c.g < 8 && c.b < 8) ++counts.black;
      if (c.r >= 40 && c.r > 2 * c.g && c.r > 2 * c.b) ++counts.red;
      if (c.r > 230 && c.g > 230 && c.b > 230) ++counts.white;
    }
  }
  XDestroyImage(image);
  return true;
}

bool SaverShown(Display* display, Window root, int width, int height) {
  for (const auto& corner :
       {std::pair{0, 0}, {width - 4, 0}, {0, height - 4}, {width - 4, height - 4}}) {
    Counts c;
    if (!Grab(display, root, corner.first, corner.second, 4, 4, c) || c.black != c.total) {
      return false;
    }
  }
  Counts centre;
  const int w = width / 2, h = height / 2;
  if (!Grab(display, root, (width - w) / 2, (height - h) / 2, w, h, centre)) return false;
  return centre.black * 2 > centre.total && centre.red >= 200;
}

bool ClockShown(Display* display, Window root, int width, int height) {
  Counts c;
  if (!Grab(display, root, 0, 0, width / 2, height / 2, c)) return false;
  return c.white >= 500 && c.black >= 20;
}

int Usage() {
  std::fputs("usage: frame_probe saver|clock TIMEOUT_MS -- PROGRAM [ARGS...]\n", stderr);
  return 64;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5 || std::strcmp(argv[3], "--") != 0) return Usage();
  const std::string look = argv[1];
  if (look != "saver" && look != "clock") return Usage();
  const long timeoutMs = std::atol(argv[2]);

  Display* display = XOpenDisplay(nullptr);
  if (!display) {
    std::fputs("frame_probe: cannot open the display\n", stderr);
    return 69;
  }
  const Window root = DefaultRootWindow(display);
  const int width = DisplayWidth(display, DefaultScreen(display));
  const int height = DisplayHeight(display, DefaultScreen(display));
  XSetWindowBackground(display, root, kGreyRoot);
  XClearWindow(display, root);
  XSync(display, False);
  auto shown = look == "saver" ? SaverShown : ClockShown;
  if (shown(display, root, width, height)) {
    std::fputs("frame_probe: the screen shows that look already\n", stderr);
    return 65;
  }

  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = fork();
  if (pid < 0) return 71;
  if (pid == 0) {
    setpgid(0, 0);  // its own group, so the caller can end the whole program
    // Not the caller's stdout: a shell reading it would wait for the program.
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull >= 0) dup2(devNull, STDOUT_FILENO);
    execvp(argv[4], argv + 4);
    std::perror("frame_probe: exec");
    _exit(127);
  }

  long elapsedMs = -1;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    const long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now - start).count());
    if (shown(display, root, width, height)) {
      elapsedMs = ms;
      break;
    }
    int status = 0;
    if (ms > timeoutMs || waitpid(pid, &status, WNOHANG) == pid) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  std::printf("pid=%d first_frame_ms=%ld\n", static_cast<int>(pid), elapsedMs);
  std::fflush(stdout);
  XCloseDisplay(display);
  return elapsedMs < 0 ? 2 : 0;
}
