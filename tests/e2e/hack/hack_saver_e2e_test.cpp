// The saver on its own (--saver) on Xvfb, with no window manager and under
// openbox: the clock full screen on the primary monitor, no pointer, the ends
// on a key, a one-pixel move and another window taking the focus, clicks and
// the wheel left alone, and nothing of it left after any end.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <initializer_list>
#include <ios>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "Checks.h"
#include "Figures.h"
#include "FocusRefuser.h"
#include "HackRun.h"
#include "SaverProbe.h"
#include "SaverWatch.h"
#include "VirtualScreen.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr char kTitle[] = "Binary LED Clock";
// Past the first moments after the map, in which the saver counts no move
// (its own rule, which shows nowhere): it must not end by itself in them.
constexpr milliseconds kSettled{600};

// A screen, a window manager on it or none, and the primary's place.
struct Desk {
  std::unique_ptr<VirtualScreen> screen;  // empty: the suite's shared screen
  Process windowManager;
  int left = 0, top = 0, width = 0, height = 0;  // the primary monitor

  const std::string& Display() const {
    return screen ? screen->Display() : HackScreen::Screen().Display();
  }
};

void StartOpenbox(Desk& desk, const std::string& configFile) {
  SpawnOptions options;
  options.argv = {"openbox"};
  if (!configFile.empty()) options.argv.insert(options.argv.end(), {"--config-file", configFile});
  options.env = {{"DISPLAY", desk.Display()}};
  desk.windowManager = Process(options);
  SaverProbe probe(desk.Display());
  if (!WaitUntil([&] { return probe.WindowManagerReady(); }, seconds(10))) {
    throw std::runtime_error("openbox did not start on " + desk.Display());
  }
}

enum class Kind { Bare, Openbox };

Desk& DeskOf(Kind kind) {
  if (kind == Kind::Bare) {
    static Desk bare{nullptr, Process(), 0, 0, 1280, 720};
    return bare;
  }
  static Desk openbox = [] {
    Desk desk{std::make_unique<VirtualScreen>(1280, 720), Process(), 0, 0, 1280, 720};
    StartOpenbox(desk, "");
    return desk;
  }();
  return openbox;
}

// Two monitors, the primary on the right; under openbox set to place new
// windows on the pointer's monitor, or with no window manager.
Desk MakeTwoMonitors(bool openbox) {
  Desk made{std::make_unique<VirtualScreen>(2304, 768), Process(), 1024, 0, 1280, 720};
  const EnvVars env{{"DISPLAY", made.Display()}};
  for (const std::vector<std::string>& argv :
       {std::vector<std::string>{"xrandr", "--setmonitor", "L", "1024/271x768/203+0+0", "none"},
        std::vector<std::string>{"xrandr", "--setmonitor", "*R", "1280/339x720/190+1024+0",
                                 "none"}}) {
    SpawnOptions options;
    options.argv = argv;
    options.env = env;
    if (RunToEnd(options, seconds(10)) != 0) throw std::runtime_error("xrandr --setmonitor");
  }
  if (!openbox) return made;
  const std::string rc = HackScreen::Folder() + "/rc-mouse.xml";
  SpawnOptions sed;
  sed.argv = {"sed", "s#<monitor>Primary</monitor>#<monitor>Mouse</monitor>#",
              "/etc/xdg/openbox/rc.xml"};
  sed.stdoutPath = rc;
  if (RunToEnd(sed, seconds(10)) != 0) throw std::runtime_error("no openbox rc.xml");
  StartOpenbox(made, rc);
  return made;
}

Desk& TwoMonitors(bool openbox) {
  if (openbox) {
    static Desk managed = MakeTwoMonitors(true);
    return managed;
  }
  static Desk bare = MakeTwoMonitors(false);
  return bare;
}

// The left monitor's pixels that are not black; the first one described.
int LitOnTheLeft(const Image& shot, std::string* first) {
  return PixelsNot(Crop(shot, 0, 0, 1024, 768), Rgb{0, 0, 0}, first);
}

EnvVars WithDisplay(EnvVars env, const std::string& display) {
  env["DISPLAY"] = display;
  return env;
}

// The saver started on a desk, up and settled: its window has the focus and
// shows the clock on the primary.
struct Saver {
  Desk& desk;
  XSession x;
  SaverProbe probe;
  int windowsBefore;  // a window manager's own
  HackRun run;
  LampPanel panel;

  explicit Saver(Desk& on, double scale = 1.0, EnvVars env = {})
      : desk(on),
        x(on.Display()),
        probe(on.Display()),
        windowsBefore(probe.WindowsLeft("binaryledclock")),
        run({"--saver"}, WithDisplay(std::move(env), on.Display())),
        panel(on.width, on.height, scale) {}

  Image Primary() { return Crop(x.Capture(), desk.left, desk.top, desk.width, desk.height); }

  // False with the reason recorded when it did not come up.
  bool Up() {
    bool focused = false, face = false;
    const auto up = WaitForFaceUp(
        run.Started(),
        [&] {
          focused = probe.Name(probe.Focus()) == kTitle;
          face = focused && panel.Read(Primary()).has_value();
          return face;
        },
        [&] { return run.process().Exited(); }, seconds(15), kSettled,
        [&] {
          std::ostringstream state;
          state << "focus on 0x" << std::hex << probe.Focus() << std::dec << " \""
                << probe.Name(probe.Focus()) << "\"; "
                << (focused && !face ? "no clock on the primary; " : "") << run.Stderr();
          return state.str();
        });
    if (up) RecordFigure("saver: launch to the clock with the focus", *up);
    return up.has_value();
  }

  // Ended within a second and took every window and grab along: with status 0,
  // or killed by the signal sent, as a parent expects of a signal it sent.
  void ExpectEndedCleanly(const char* figure, int signal = 0) {
    const auto sent = Clock::now();
    const std::optional<int> status = run.WaitExit(seconds(1));
    ASSERT_TRUE(status.has_value()) << "still running";
    if (signal == 0) {
      EXPECT_EQ(*status, 0);
      EXPECT_FALSE(run.process().KilledBy().has_value());
    } else {
      EXPECT_EQ(run.process().KilledBy(), std::optional<int>(signal)) << "status " << *status;
    }
    RecordFigure(figure, MillisSince(sent));
    EXPECT_TRUE(
        WaitUntil([&] { return probe.WindowsLeft("binaryledclock") == windowsBefore; }, seconds(1)))
        << probe.WindowsLeft("binaryledclock") - windowsBefore << " windows left";
    EXPECT_TRUE(probe.KeyboardFree());
    EXPECT_EQ(run.Stderr(), "");
  }

  void ExpectStillRunning(milliseconds watched) {
    EXPECT_FALSE(run.WaitExit(watched).has_value()) << "ended";
  }
};

std::string KindName(const ::testing::TestParamInfo<Kind>& info) {
  return info.param == Kind::Bare ? "NoWindowManager" : "Openbox";
}

class SaverDesk : public ::testing::TestWithParam<Kind> {
 protected:
  Desk& desk() { return DeskOf(GetParam()); }
};

TEST_P(SaverDesk, FullScreenClockCentredNoPointerSigtermEndsIt) {
  {
    XSession x(desk().Display());
    x.MoveTo(200, 150);
  }
  // A host's window left in the environment makes no guest of it.
  Saver saver(desk(), 1.0, {{"XSCREENSAVER_WINDOW", "0x7ffffff0"}});
  ASSERT_TRUE(saver.Up());
  int width = 0, height = 0;
  ASSERT_TRUE(saver.probe.Size(saver.probe.Focus(), width, height));
  EXPECT_EQ(width, desk().width);
  EXPECT_EQ(height, desk().height);

  // The clock, read within the time around the shot, black around the panel.
  std::optional<ClockTime> shown;
  ClockTime before, after;
  Image shot;
  EXPECT_TRUE(WaitUntil(
      [&] {
        before = LocalNow();
        shot = saver.Primary();
        after = LocalNow();
        shown = saver.panel.Read(shot);
        return shown && ShowsTimeBetween(*shown, before, after);
      },
      seconds(3)))
      << "shows " << (shown ? shown->Text() : "nothing") << ", clock " << before.Text();
  std::string firstLit;
  EXPECT_EQ(saver.panel.LitPixelsOutside(shot, 3, &firstLit), 0) << firstLit;
  for (int j = 0; j < 5; ++j) {
    const auto disc = saver.panel.Measure(shot, 0, j);
    ASSERT_TRUE(disc.has_value()) << "hour lamp " << j;
    EXPECT_NEAR(disc->x, saver.panel.CentreX(j), 2) << "hour lamp " << j;
  }

  ExpectPointerHidden(saver.x, "the primary");

  saver.run.process().Signal(SIGTERM);
  saver.ExpectEndedCleanly("saver: SIGTERM to exit", SIGTERM);
}

// Never a lock-out: whatever ends its window or its connection ends it.
TEST_P(SaverDesk, SigintItsWindowDestroyedOrItsConnectionKilledEndsIt) {
  for (const char* way : {"SIGINT", "window destroyed", "connection killed"}) {
    SCOPED_TRACE(way);
    Saver saver(desk());
    if (!saver.Up()) continue;
    const unsigned long window = saver.probe.Focus();
    const std::string how = way;
    int signal = 0;
    if (how == "SIGINT") {
      signal = SIGINT;
      saver.run.process().Signal(SIGINT);
    } else if (how == "window destroyed") {
      saver.x.DestroyWindow(window);
    } else {
      saver.probe.KillClient(window);
    }
    saver.ExpectEndedCleanly("saver: its end from outside to exit", signal);
  }
}

TEST_P(SaverDesk, EachKeyEndsIt) {
  for (const char* key : {"a", "Z", "5", "Escape", "space", "Return", "Shift_L", "Control_L",
                          "Alt_L", "F1", "Left"}) {
    SCOPED_TRACE(key);
    Saver saver(desk());
    if (!saver.Up()) continue;
    saver.x.Key(key);
    saver.ExpectEndedCleanly("saver: key to exit");
  }
}

TEST_P(SaverDesk, AOnePixelMoveEachWayEndsIt) {
  for (const auto& [dx, dy] :
       {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
    SCOPED_TRACE(std::to_string(dx) + "," + std::to_string(dy));
    {
      XSession x(desk().Display());
      x.MoveTo(640, 500);
    }
    Saver saver(desk());
    if (!saver.Up()) continue;
    saver.x.MoveBy(dx, dy);
    saver.ExpectEndedCleanly("saver: one-pixel move to exit");
  }
}

TEST_P(SaverDesk, ClicksAndTheWheelLeaveItRunningThenAKeyEndsIt) {
  Saver saver(desk());
  ASSERT_TRUE(saver.Up());
  for (int button = 1; button <= 5; ++button) saver.x.Click(button);
  saver.ExpectStillRunning(milliseconds(1000));
  EXPECT_EQ(saver.probe.Name(saver.probe.Focus()), kTitle);
  saver.x.Key("a");
  saver.ExpectEndedCleanly("saver: key to exit");
}

TEST_P(SaverDesk, AnotherClientTakingTheFocusEndsIt) {
  Saver saver(desk());
  ASSERT_TRUE(saver.Up());
  const unsigned long other = saver.x.CreateWindow(50, 50, 200, 100);
  if (GetParam() == Kind::Bare) {
    // Nothing gives a new window the focus; taking it is what ends the saver.
    saver.ExpectStillRunning(milliseconds(500));
    saver.probe.FocusOn(other);
  }
  // Under openbox the new window gets the focus by itself.
  saver.ExpectEndedCleanly("saver: focus taken to exit");
  saver.x.DestroyWindow(other);
}

TEST_P(SaverDesk, At192DpiThePanelIsTwiceTheSize) {
  {
    XSession x(desk().Display());
    x.SetResources("Xft.dpi:\t192\n");
  }
  struct Reset {
    const std::string display;
    ~Reset() { XSession(display).SetResources(""); }
  } reset{desk().Display()};
  Saver saver(desk(), 2.0);
  ASSERT_TRUE(saver.Up());
  const Image shot = saver.Primary();
  for (int j = 0; j < 6; ++j) {
    const auto disc = saver.panel.Measure(shot, 2, j);
    ASSERT_TRUE(disc.has_value()) << "second lamp " << j;
    EXPECT_NEAR(disc->width, 27 * 2, 3) << "second lamp " << j;
  }
  saver.x.Key("a");
  saver.ExpectEndedCleanly("saver: key to exit");
}

INSTANTIATE_TEST_SUITE_P(Desks, SaverDesk, ::testing::Values(Kind::Bare, Kind::Openbox), KindName);

// A focus lost in the first moments is taken back, but not at once: under
// sway 1.10 every focus taken before sway had shown the window was set to
// None again by its window manager, and taking it back at once made thousands
// of focus events in 0.3 s, in which XWayland never showed the window.
TEST(SaverFocus, AManagerRefusingTheFocusAtFirstIsNotFoughtAndGivesItLater) {
  Desk& desk = DeskOf(Kind::Bare);
  FocusRefuser refuser(desk.Display());
  Saver saver(desk);
  const int refused = refuser.Refuse(milliseconds(200), seconds(10));
  EXPECT_GE(refused, 1) << "the saver took no focus in the first moments";
  EXPECT_LE(refused, 10) << "the saver fought for the focus";
  ASSERT_TRUE(saver.Up());
  saver.x.Key("a");
  saver.ExpectEndedCleanly("saver: key to exit");
}

// sway 1.10 now and then never shows a window, and refuses it the focus for
// good: refused again after taking it back, the window is mapped anew.
TEST(SaverFocus, AManagerRefusingTheFocusForGoodGetsTheWindowMappedAgain) {
  Desk& desk = DeskOf(Kind::Bare);
  FocusRefuser refuser(desk.Display());
  Saver saver(desk);
  const int refused = refuser.RefuseUntilMappedAgain(seconds(5));
  EXPECT_GE(refused, 2) << "mapped anew before the focus was refused twice";
  ASSERT_TRUE(saver.Up());
  saver.x.Key("a");
  saver.ExpectEndedCleanly("saver: key to exit");
}

TEST(SaverMonitors, OnThePrimaryWhereverThePointerIsOtherMonitorBlack) {
  Desk& desk = TwoMonitors(true);
  {
    XSession x(desk.Display());
    x.MoveTo(300, 300);  // on the left monitor, not the primary
  }
  Saver saver(desk);
  ASSERT_TRUE(saver.Up());
  const Image shot = saver.x.Capture();
  std::string firstLit;
  EXPECT_EQ(saver.panel.LitPixelsOutside(Crop(shot, 1024, 0, 1280, 720), 3, &firstLit), 0)
      << firstLit;
  EXPECT_EQ(LitOnTheLeft(shot, &firstLit), 0) << "the left monitor is not black: " << firstLit;
  ExpectPointerHidden(saver.x, "the cover");

  // A click on the cover keeps the focus where it is; a move there ends it.
  saver.x.Click(1);
  saver.ExpectStillRunning(milliseconds(700));
  saver.x.MoveBy(0, 1);
  saver.ExpectEndedCleanly("saver: one-pixel move on a cover to exit");
}

// A window manager that puts the window on another monitor than the one it
// asked for (sway: on the focused output), played here by a client that moves
// it there: the panel stays on the primary and the keyboard with the window.
TEST(SaverMonitors, AWindowPutOnAnotherMonitorLeavesThePanelOnThePrimary) {
  Desk& desk = TwoMonitors(false);
  Saver saver(desk);
  ASSERT_TRUE(saver.Up());
  saver.probe.MoveResize(saver.probe.Focus(), 0, 0, 1024, 768);
  std::optional<ClockTime> shown;
  std::string firstLit;
  EXPECT_TRUE(WaitUntil(
      [&] {
        const Image shot = saver.x.Capture();
        shown = saver.panel.Read(Crop(shot, 1024, 0, 1280, 720));
        return shown && LitOnTheLeft(shot, &firstLit) == 0;
      },
      seconds(3)))
      << (shown ? "the left monitor is not black: " + firstLit : "no clock on the primary");
  saver.ExpectStillRunning(milliseconds(500));
  EXPECT_EQ(saver.probe.Name(saver.probe.Focus()), kTitle);
  saver.x.Key("a");
  saver.ExpectEndedCleanly("saver: key to exit");
}

TEST(SaverMonitors, SaverWithAHostsWindowIsAUsageError) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--saver", "--root"}, {"-window-id", "0x400001", "-saver"}}) {
    HackRun run(args);
    EXPECT_EQ(run.WaitExit(seconds(5)), 2) << args[0];
    const std::string said = run.Stderr();
    EXPECT_NE(said.find("--saver cannot be used with"), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

}  // namespace
}  // namespace e2e
