// The floor the Linux hack is measured against: the least an Xlib program can
// do for the hack's duties, on the root window as the daemon runs the hack.
// It wakes on the wall clock's half seconds (2 ms past, as the hack's timer
// aims), looks up hour.wav beside itself at each wake (the chime rule looks at
// every refresh), and at each new second draws all 17 lamps of the panel (a
// host may have painted over its window). The connection is read only when
// poll says it has something. --watchdog adds the saver's ten wakes a second
// (every 100 ms on the wall clock), which do nothing else: the saver answers
// its watchdog from events it reads anyway.
#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <ctime>
#include <string>

namespace {

// The panel as the form lays it out, in twips (15 to a pixel at 96 dpi).
constexpr int kLamp = 55;
constexpr double kPitch = 840, kRightmostLeft = 4200, kPanelWidth = 5055, kPanelHeight = 2535;
constexpr int kRows = 3;
constexpr int kBits[kRows] = {5, 6, 6};
constexpr long long kMargin = 2;

Pixmap Lamp(Display* display, Window root, GC gc, int depth, unsigned long colour) {
  const Pixmap pixmap = XCreatePixmap(display, root, kLamp, kLamp, static_cast<unsigned>(depth));
  XSetForeground(display, gc, 0);
  XFillRectangle(display, pixmap, gc, 0, 0, kLamp, kLamp);
  XSetForeground(display, gc, colour);
  XFillArc(display, pixmap, gc, 14, 14, 27, 27, 0, 360 * 64);
  return pixmap;
}

long long WallMs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// The chime's file as the hack looks for it: a regular file it can open.
bool ChimeThere(const char* path) {
  struct stat info;
  if (stat(path, &info) != 0 || !S_ISREG(info.st_mode)) return false;
  const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  close(fd);
  return true;
}

std::string ChimeBesideThis() {
  char path[4096];
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return "hour.wav";
  path[length] = '\0';
  char* slash = std::strrchr(path, '/');
  if (slash) slash[1] = '\0';
  return std::string(path) + "hour.wav";
}

}  // namespace

int main(int argc, char** argv) {
  const bool watchdog = argc > 1 && std::strcmp(argv[1], "--watchdog") == 0;
  const long long interval = watchdog ? 100 : 500;
  Display* display = XOpenDisplay(nullptr);
  if (!display) return 1;
  const std::string chime = ChimeBesideThis();
  const int screen = DefaultScreen(display);
  const Window root = RootWindow(display, screen);
  XGCValues values;
  values.graphics_exposures = False;
  GC gc = XCreateGC(display, root, GCGraphicsExposures, &values);
  const int depth = DefaultDepth(display, screen);
  const Pixmap lit = Lamp(display, root, gc, depth, 0xff1010);
  const Pixmap unlit = Lamp(display, root, gc, depth, 0x3c0402);
  const double left = (DisplayWidth(display, screen) * 15.0 - kPanelWidth) / 2;
  const double top = (DisplayHeight(display, screen) * 15.0 - kPanelHeight) / 2;
  int x[6], y[kRows];
  for (int bit = 0; bit < 6; ++bit) {
    x[bit] = static_cast<int>(std::lround((left + kRightmostLeft - kPitch * bit) / 15));
  }
  for (int row = 0; row < kRows; ++row) {
    y[row] = static_cast<int>(std::lround((top + kPitch * row) / 15));
  }

  XSetForeground(display, gc, 0);
  XFillRectangle(display, root, gc, 0, 0, static_cast<unsigned>(DisplayWidth(display, screen)),
                 static_cast<unsigned>(DisplayHeight(display, screen)));
  std::time_t shown = -1;
  const auto refresh = [&](long long wall) {
    ChimeThere(chime.c_str());
    const std::time_t now = static_cast<std::time_t>(wall / 1000);
    if (now == shown) return;
    shown = now;
    std::tm local{};
    localtime_r(&now, &local);
    const int fields[kRows] = {local.tm_hour, local.tm_min, local.tm_sec};
    for (int row = 0; row < kRows; ++row) {
      for (int bit = 0; bit < kBits[row]; ++bit) {
        XCopyArea(display, (fields[row] >> bit) & 1 ? lit : unlit, root, gc, 0, 0, kLamp, kLamp,
                  x[bit], y[row]);
      }
    }
    XFlush(display);
  };

  pollfd connection{ConnectionNumber(display), POLLIN, 0};
  long long due = WallMs();  // the first frame at once
  bool first = true;
  for (;;) {
    const long long wall = WallMs();
    if (wall >= due) {
      if (first || (due - kMargin) % 500 == 0) refresh(wall);
      first = false;
      due = (wall - kMargin) / interval * interval + interval + kMargin;
    }
    if (poll(&connection, 1, static_cast<int>(due - wall)) > 0) {
      while (XPending(display) > 0) {
        XEvent event;
        XNextEvent(display, &event);
      }
    }
  }
}
