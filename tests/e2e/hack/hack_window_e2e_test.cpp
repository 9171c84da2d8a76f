// The program started with no option, as the launcher in the desks'
// application lists starts it, under a real window manager (openbox on
// Xvfb): a titled, decorated, resizable window with the lamps' icon, the clock
// centred in it and again after each resize the window manager makes, stacked
// as the user stacks it, left running by keys, the pointer and clicks, and
// ended with status 0 by the window manager's close (WM_DELETE_WINDOW).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Figures.h"
#include "HackRun.h"
#include "IdleRig.h"
#include "SaverWatch.h"
#include "VirtualScreen.h"

// Last: Xlib's macros (None, Bool) would break GoogleTest's headers.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

// What the window manager and the program say of a window, read as a
// pager or a task bar reads it.
class WindowManagerView {
 public:
  explicit WindowManagerView(const std::string& display) : x_(XOpenDisplay(display.c_str())) {
    if (!x_) throw std::runtime_error("cannot open display " + display);
  }
  ~WindowManagerView() { XCloseDisplay(x_); }
  WindowManagerView(const WindowManagerView&) = delete;
  WindowManagerView& operator=(const WindowManagerView&) = delete;

  Atom Intern(const char* name) { return XInternAtom(x_, name, False); }

  // A 32-bit property as a list; empty when it is not set.
  std::vector<unsigned long> Longs(Window window, const char* name) {
    std::vector<unsigned long> values;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x_, window, Intern(name), 0, 1 << 20, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
      const auto* items = reinterpret_cast<const unsigned long*>(data);
      values.assign(items, items + count);
    }
    if (data) XFree(data);
    return values;
  }
  std::string Text(Window window, const char* name) {
    std::string text;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(x_, window, Intern(name), 0, 1024, False, AnyPropertyType, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 8) {
      text.assign(reinterpret_cast<const char*>(data), count);
    }
    if (data) XFree(data);
    return text;
  }
  bool Has(const std::vector<unsigned long>& atoms, const char* name) {
    return std::find(atoms.begin(), atoms.end(), Intern(name)) != atoms.end();
  }
  Window Root() const { return DefaultRootWindow(x_); }

  // The managed window named so, from the window manager's list.
  Window Named(const std::string& title) {
    for (const unsigned long window : Longs(Root(), "_NET_CLIENT_LIST")) {
      if (Text(window, "WM_NAME") == title) return window;
    }
    return None;
  }
  // The window's inside on the root, as the user sees it.
  bool Area(Window window, int& left, int& top, int& width, int& height) {
    XWindowAttributes attributes;
    Window child = None;
    if (!XGetWindowAttributes(x_, window, &attributes) ||
        !XTranslateCoordinates(x_, window, Root(), 0, 0, &left, &top, &child)) {
      return false;
    }
    width = attributes.width;
    height = attributes.height;
    return true;
  }
  // A request of a pager to the window manager about a window.
  void Ask(Window window, const char* message, std::vector<long> data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = Intern(message);
    event.xclient.format = 32;
    for (std::size_t i = 0; i < data.size() && i < 5; ++i) event.xclient.data.l[i] = data[i];
    XSendEvent(x_, Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(x_, False);
  }
  // The window manager resizes the window, keeping its place (gravity 0,
  // width and height given, from a pager or the user).
  void Resize(Window window, int width, int height) {
    Ask(window, "_NET_MOVERESIZE_WINDOW", {(3 << 10) | (2 << 12), 0, 0, width, height});
  }
  // Another client's plain window, mapped over the screen's middle.
  Window MapAnother() {
    const Window other = XCreateSimpleWindow(x_, Root(), 200, 150, 640, 360, 0, 0, 0);
    XStoreName(x_, other, "another program");
    XMapWindow(x_, other);
    XSync(x_, False);
    return other;
  }
  void Destroy(Window window) {
    XDestroyWindow(x_, window);
    XSync(x_, False);
  }

 private:
  ::Display* x_;
};

constexpr char kTitle[] = "Binary LED Clock";

// The desk: a screen of its own with openbox as Debian sets it up.
struct Desk {
  VirtualScreen screen{1280, 720};
  Openbox openbox{screen.Display(), HackScreen::Folder()};
};

// The window's inside shows the clock at the time, centred, black around.
void ExpectCentredClock(XSession& x, WindowManagerView& view, Window window) {
  int left = 0, top = 0, width = 0, height = 0;
  ASSERT_TRUE(view.Area(window, left, top, width, height));
  SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
  const LampPanel panel(width, height, PanelScale(width, height, 1.0));
  const TimedShot taken = WaitForTimedShot(
      [&] { return Crop(x.Capture(), left, top, width, height); }, panel, seconds(5));
  ASSERT_TRUE(taken.ShowsTheTime()) << taken.Said();
  std::string firstLit;
  EXPECT_EQ(panel.LitPixelsOutside(taken.shot, 3, &firstLit), 0)
      << "not black around a centred panel: " << firstLit;
}

TEST(HackWindow, UnderAWindowManagerAResizableTitledWindowThatOnlyItsCloseEnds) {
  Desk desk;
  XSession x(desk.screen.Display());
  WindowManagerView view(desk.screen.Display());
  HackRun run({}, {{"DISPLAY", desk.screen.Display()}});
  Window window = None;
  ASSERT_TRUE(WaitUntil([&] { return (window = view.Named(kTitle)) != None; }, seconds(10)))
      << "openbox manages no window named " << kTitle << "; " << run.Stderr();
  RecordFigure("hack: launch to managed window", MillisSince(run.Started()));

  // Named as the launcher names it, decorated, resizable, with its icon.
  EXPECT_EQ(view.Text(window, "_NET_WM_NAME"), kTitle);
  EXPECT_EQ(view.Text(window, "_NET_WM_VISIBLE_NAME"), kTitle) << "the title bar's text";
  EXPECT_EQ(view.Text(window, "WM_CLASS"), std::string("binaryledclock\0BinaryLedClock\0", 30))
      << "the launcher's StartupWMClass";
  const std::vector<unsigned long> frame = view.Longs(window, "_NET_FRAME_EXTENTS");
  ASSERT_EQ(frame.size(), 4u);
  EXPECT_GT(frame[2], 0u) << "no title bar";
  const std::vector<unsigned long> actions = view.Longs(window, "_NET_WM_ALLOWED_ACTIONS");
  for (const char* action :
       {"_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ", "_NET_WM_ACTION_CLOSE"}) {
    EXPECT_TRUE(view.Has(actions, action)) << action;
  }
  std::vector<unsigned long> iconSizes;
  const std::vector<unsigned long> icon = view.Longs(window, "_NET_WM_ICON");
  for (std::size_t at = 0; at + 2 <= icon.size(); at += 2 + icon[at] * icon[at + 1]) {
    iconSizes.push_back(icon[at]);
  }
  EXPECT_EQ(iconSizes, (std::vector<unsigned long>{16, 32, 48, 64, 128}));

  ExpectCentredClock(x, view, window);
  // Dragged smaller than the panel, then larger: centred each time.
  for (const std::pair<int, int>& size : {std::pair{260, 150}, std::pair{1000, 560}}) {
    view.Resize(window, size.first, size.second);
    int left = 0, top = 0, w = 0, h = 0;
    EXPECT_TRUE(WaitUntil(
        [&] { return view.Area(window, left, top, w, h) && w == size.first && h == size.second; },
        seconds(3)))
        << "openbox did not resize it to " << size.first << "x" << size.second << ": " << w << "x"
        << h;
    ExpectCentredClock(x, view, window);
  }

  // Among the user's windows: not kept above, so a window opened later
  // stands over it (the clock asks the toolkit to stay on top at every
  // refresh, as the saver does).
  std::this_thread::sleep_for(milliseconds(1200));
  EXPECT_FALSE(view.Has(view.Longs(window, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"));
  const Window other = view.MapAnother();
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::vector<unsigned long> stack =
            view.Longs(view.Root(), "_NET_CLIENT_LIST_STACKING");
        const auto ours = std::find(stack.begin(), stack.end(), window);
        const auto theirs = std::find(stack.begin(), stack.end(), other);
        return ours != stack.end() && theirs != stack.end() && ours < theirs;
      },
      seconds(3)))
      << "the later window is not above it";
  view.Destroy(other);

  // With the focus back on it, keys, the pointer and clicks leave it running.
  view.Ask(window, "_NET_ACTIVE_WINDOW", {2, 0, 0});
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::vector<unsigned long> active = view.Longs(view.Root(), "_NET_ACTIVE_WINDOW");
        return active.size() == 1 && active[0] == window;
      },
      seconds(3)))
      << "openbox gave it no focus";
  int left = 0, top = 0, width = 0, height = 0;
  ASSERT_TRUE(view.Area(window, left, top, width, height));
  x.MoveTo(left + width / 2, top + height / 2);
  for (const char* key : {"a", "Escape", "space", "Return", "q"}) x.Key(key);
  x.MoveBy(40, 25);
  x.MoveBy(-1, 0);
  for (const int button : {1, 3, 4, 5}) x.Click(button);
  EXPECT_FALSE(run.WaitExit(milliseconds(1500)).has_value()) << "ended on input";
  ExpectCentredClock(x, view, window);

  // The close button: openbox sends WM_DELETE_WINDOW, as for a click on it.
  view.Ask(window, "_NET_CLOSE_WINDOW", {CurrentTime, 2});
  const auto closed = Clock::now();
  EXPECT_EQ(run.WaitExit(seconds(3)), 0);
  RecordFigure("hack: close to exit", MillisSince(closed));
  EXPECT_EQ(run.Stderr(), "");
  EXPECT_TRUE(WaitUntil([&] { return view.Named(kTitle) == None; }, seconds(3)));
}

}  // namespace
}  // namespace e2e
