// binaryledclock --idle on GNOME, as its autostart entry runs it there:
// gnome-shell headless on Wayland, input through mutter's RemoteDesktop API
// (XTEST keys do not reset mutter's idle time), screenshots from the shell.
// The saver starts after the idle time, covers the top bar, stands on the
// primary with every other monitor black; a key ends it and the next idle
// time starts it again; gnome-session's idle inhibitor keeps it off; SIGTERM
// ends the watcher and its saver.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Figures.h"
#include "Files.h"
#include "GnomeDesk.h"
#include "LampPanel.h"
#include "SaverWatch.h"
#include "Wait.h"

namespace e2e {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

constexpr int kKeyA = 30;         // evdev
constexpr int kLeftButton = 272;  // evdev
// The watcher's idle time: mutter fires its watch 2.00-2.03 s after the last
// input. A start sooner than kIdleAtLeast after the key was not the watch's.
const std::string kIdleSeconds = "2";
constexpr auto kIdleAtLeast = milliseconds(1950);
// From the watch's firing to the saver's process, with a loaded machine's slack.
constexpr auto kStartWithin = seconds(10);

// Where a shot is not black ("" when it is black all over), on a grid.
std::string FirstLit(const Image& shot) {
  for (int y = 0; y < shot.height; y += 3) {
    for (int x = 0; x < shot.width; x += 3) {
      const Rgb p = shot.At(x, y);
      if (p == Rgb{0, 0, 0}) continue;
      return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " + std::to_string(p.r) +
             "," + std::to_string(p.g) + "," + std::to_string(p.b);
    }
  }
  return "";
}

int Count(const std::string& text, const std::string& word) {
  int n = 0;
  for (std::size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) ++n;
  return n;
}

class GnomeIdle : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string why = GnomeDesk::Unavailable();
    if (!why.empty()) GTEST_SKIP() << why;
    // Both releases have gnome-shell: its absence is a missing package.
    const std::string missing = GnomeDesk::Missing();
    ASSERT_EQ(missing, "") << "not installed (scripts/deps.sh installs them)";
  }

  void TearDown() override {
    if (desk_ && HasFailure()) {
      desk_->Keep();
      std::printf("[gnome] desk kept in %s\n", desk_->Folder().c_str());
    }
    desk_.reset();
  }

  GnomeDesk& Open(const std::vector<std::string>& sizes) {
    desk_ = std::make_unique<GnomeDesk>(sizes, "/tmp");
    hack_ = desk_->Install(BLC_HACK_PATH);
    desk_->Install(BLC_HACK_PATH "-idle");  // the watcher --idle becomes, beside it
    return *desk_;
  }

  // The desk's processes of the program run with this first option.
  std::vector<pid_t> With(const std::string& option) const {
    std::vector<pid_t> found;
    for (const pid_t pid : desk_->ProcessesOf(hack_)) {
      const std::vector<std::string> args = ProcessArgs(pid);
      if (args.size() > 1 && args[1] == option) found.push_back(pid);
    }
    return found;
  }

  // A key, then the watcher as the autostart entry starts it (with a short
  // idle time): the key is the last input before the first idle time.
  Clock::time_point StartWatcher() {
    desk_->Key(kKeyA);
    const auto key = Clock::now();
    watcher_ = desk_->Start({hack_, "--idle", kIdleSeconds}, "watcher");
    return key;
  }

  // The saver's process once one other than `before` runs; 0 when none did.
  pid_t WaitForSaver(std::chrono::milliseconds timeout, pid_t before = 0) {
    pid_t found = 0;
    WaitUntil(
        [&] {
          for (const pid_t pid : With("--saver")) {
            if (pid != before) found = pid;
          }
          return found != 0;
        },
        timeout, milliseconds(10));
    return found;
  }

  // A saver starts after the idle time counted from `input`; its pid.
  pid_t ExpectStartAfterIdle(Clock::time_point input, const std::string& figure, pid_t before = 0) {
    const pid_t saver = WaitForSaver(kIdleAtLeast + kStartWithin, before);
    const double ms = MillisSince(input);
    EXPECT_NE(saver, 0) << "no saver started; the watcher said: "
                        << ReadFile(desk_->Folder() + "/watcher.err");
    EXPECT_GE(ms, kIdleAtLeast.count()) << "started before the idle time was over";
    RecordFigure(figure, ms);
    return saver;
  }

  // The clock on the primary over everything of the shell (its top bar
  // included), every other monitor black.
  void ExpectShown() {
    GnomeDesk& desk = *desk_;
    const int primary = desk.Primary();
    const GnomeMonitor& on = desk.Monitors()[primary];
    const LampPanel panel(on.width, on.height, 1.0);
    std::string problem = "nothing read";
    const bool ok = WaitUntil(
        [&] {
          const ClockTime before = LocalNow();
          const Image stage = desk.Shot();
          const ClockTime after = LocalNow();
          const Image shot = Crop(stage, on.x, on.y, on.width, on.height);
          const std::optional<ClockTime> shown = panel.Read(shot);
          if (!shown || !ShowsTimeBetween(*shown, before, after)) {
            problem = "the primary shows " + (shown ? shown->Text() : std::string("no clock")) +
                      ", the clock says " + before.Text();
            return false;
          }
          std::string first;
          if (panel.LitPixelsOutside(shot, 3, &first) > 0) {
            problem = "the primary is lit outside the panel (the top bar?): " + first;
            return false;
          }
          for (int other = 0; other < static_cast<int>(desk.Monitors().size()); ++other) {
            if (other == primary) continue;
            const GnomeMonitor& m = desk.Monitors()[other];
            first = FirstLit(Crop(stage, m.x, m.y, m.width, m.height));
            if (!first.empty()) {
              problem = "monitor " + std::to_string(other) + " is not black: " + first;
              return false;
            }
          }
          return true;
        },
        seconds(10), milliseconds(50));
    if (!ok) {
      // What the shell made of it, with the picture, for the kept desk.
      problem += "; the shell: " + desk.ShellState();
      try {
        problem += "; kept " + desk.KeepShot("not-shown");
      } catch (const std::exception& e) {
        problem += std::string("; no screenshot: ") + e.what();
      }
    }
    EXPECT_TRUE(ok) << problem;
  }

  // A key through mutter ends the saver.
  Clock::time_point KeyEnds(pid_t saver) {
    desk_->Key(kKeyA);
    const auto pressed = Clock::now();
    EXPECT_TRUE(WaitUntil([&] { return !Alive(saver); }, seconds(3)))
        << "the saver still runs after a key";
    RecordFigure("gnome: key to the saver's end", MillisSince(pressed));
    return pressed;
  }

  bool Alive(pid_t pid) const {
    for (const pid_t p : desk_->Processes()) {
      if (p == pid) return true;
    }
    return false;
  }

  // SIGTERM to the watcher ends it and its saver; nothing of either is left.
  void ExpectTermEndsAll() {
    const std::vector<pid_t> watchers = With("--idle");
    ASSERT_EQ(watchers.size(), 1u) << "watchers running";
    ASSERT_EQ(kill(watchers[0], SIGTERM), 0);
    const auto sent = Clock::now();
    EXPECT_TRUE(WaitUntil([&] { return desk_->ProcessesOf(hack_).empty(); }, seconds(5)))
        << "left after SIGTERM: " << desk_->ProcessesOf(hack_).size() << " processes";
    RecordFigure("gnome: SIGTERM to the end of watcher and saver", MillisSince(sent));
    EXPECT_TRUE(watcher_.WaitExit(seconds(5)).has_value());
  }

  pid_t InhibitedThenRemoved(bool signalsOnly, Clock::time_point* removed);

  std::unique_ptr<GnomeDesk> desk_;
  std::string hack_;
  Process watcher_, standIn_;
};

TEST_F(GnomeIdle, StartsAfterTheIdleTimeOverTheTopBarAKeyEndsItTheNextIdleStartsItAgain) {
  Open({"1280x720"});
  const pid_t first =
      ExpectStartAfterIdle(StartWatcher(), "gnome: last input to the saver's start");
  ASSERT_NE(first, 0);
  ExpectShown();

  const auto key = KeyEnds(first);
  const pid_t second = ExpectStartAfterIdle(key, "gnome: key to the next saver's start", first);
  ASSERT_NE(second, 0);
  ExpectShown();
  ExpectTermEndsAll();
}

TEST_F(GnomeIdle, OnTwoMonitorsTheClockStandsOnThePrimaryClicksLeaveTheSameSaverRunning) {
  Open({"1280x720", "1024x768"});
  ASSERT_EQ(desk_->Primary(), 0);
  const pid_t saver =
      ExpectStartAfterIdle(StartWatcher(), "gnome: last input to the saver's start");
  ASSERT_NE(saver, 0);
  ExpectShown();

  // Clicks leave the saver running, but count as input for mutter: its idle
  // watch fires again after the idle time. The saver that runs stays the one.
  // The first click also gives the seat its pointer: XWayland adds its device
  // then and moves X's pointer from the root's centre to mutter's cursor.
  constexpr int kClicks = 5;
  for (int i = 0; i < kClicks; ++i) {
    desk_->Click(kLeftButton);
    // Past the watchdog's 100 ms tick, so each click is read on its own.
    std::this_thread::sleep_for(milliseconds(250));
    ASSERT_EQ(With("--saver"), std::vector<pid_t>{saver}) << "click " << i + 1 << " ended it";
  }
  const auto clicked = Clock::now();
  ASSERT_TRUE(WaitUntil(
      [&] {
        return MillisSince(clicked) > 1000 * std::stoi(kIdleSeconds) + 500 &&
               desk_->IdleTime() > 1000 * std::stoi(kIdleSeconds) + 500;
      },
      seconds(10), milliseconds(100)));
  EXPECT_EQ(With("--saver"), std::vector<pid_t>{saver})
      << "the clicks ended it or a second started";

  // A move of one pixel still ends it.
  desk_->PointerBy(1, 0);
  const auto moved = Clock::now();
  EXPECT_TRUE(WaitUntil([&] { return !Alive(saver); }, seconds(3)))
      << "the saver still runs after a move";
  RecordFigure("gnome: one-pixel move to the saver's end", MillisSince(moved));
  const pid_t next = ExpectStartAfterIdle(moved, "gnome: move to the next saver's start", saver);
  EXPECT_NE(next, 0);
  ExpectTermEndsAll();
}

TEST_F(GnomeIdle, TheSessionBusGoingAwayEndsTheWatcherWithOneAndItsSaver) {
  GnomeDesk& desk = Open({"1280x720"});
  const pid_t saver =
      ExpectStartAfterIdle(StartWatcher(), "gnome: last input to the saver's start");
  ASSERT_NE(saver, 0);
  // The session bus's daemon (dbus-run-session's); the desk's system bus has
  // an address of its own on its command line.
  pid_t bus = 0;
  for (const pid_t pid : desk.ProcessesOf("dbus-daemon")) {
    const std::vector<std::string> args = ProcessArgs(pid);
    if (std::find(args.begin(), args.end(), "--print-address") != args.end()) bus = pid;
  }
  ASSERT_NE(bus, 0) << "no session bus daemon";
  ASSERT_EQ(kill(bus, SIGKILL), 0);
  const auto killed = Clock::now();
  // Before the shell, which goes with its bus and takes the desk with it.
  const std::optional<int> status = watcher_.WaitExit(seconds(5));
  RecordFigure("gnome: session bus gone to the watcher's end", MillisSince(killed));
  EXPECT_EQ(status, std::optional<int>(1)) << ReadFile(desk.Folder() + "/watcher.err");
  EXPECT_NE(ReadFile(desk.Folder() + "/watcher.err").find("the session bus went away"),
            std::string::npos)
      << ReadFile(desk.Folder() + "/watcher.err");
  EXPECT_TRUE(WaitUntil([&] { return desk.ProcessesOf(hack_).empty(); }, seconds(5)));
}

// A stand-in for gnome-session with a video player's idle inhibitor: no
// saver while it stands, one after it goes; the saver's start after the
// removal, or 0 when none started.
pid_t GnomeIdle::InhibitedThenRemoved(bool signalsOnly, Clock::time_point* removed) {
  GnomeDesk& desk = *desk_;
  const std::string log = desk.Out() + "/session.log";
  std::vector<std::string> standIn = {"python3", desk.Install(BLC_GNOME_SESSION_STANDIN), log};
  if (signalsOnly) standIn.push_back("--signals-only");
  standIn_ = desk.Start(standIn, "session-standin");
  EXPECT_TRUE(
      WaitUntil([&] { return ReadFile(log).find("ready\n") != std::string::npos; }, seconds(10)))
      << ReadFile(desk.Folder() + "/session-standin.err");
  const std::string answer =
      desk.Call("org.gnome.SessionManager", "/org/gnome/SessionManager",
                "org.gnome.SessionManager.Inhibit", {"video", "0", "playing", "8"});  // 8: idle
  unsigned cookie = 0;
  EXPECT_EQ(std::sscanf(answer.c_str(), "(uint32 %u,)", &cookie), 1) << answer;

  StartWatcher();
  EXPECT_TRUE(
      WaitUntil([&] { return Count(ReadFile(log), "IsInhibited 8 True") > 0; }, seconds(10)))
      << "the watcher never asked: " << ReadFile(log);
  const int asked = Count(ReadFile(log), "IsInhibited");
  // Idle for more than two idle times: no saver.
  const long long longIdle = 2 * 1000 * std::stoll(kIdleSeconds) + 500;
  EXPECT_TRUE(
      WaitUntil([&] { return desk.IdleTime() > longIdle; }, seconds(15), milliseconds(100)));
  EXPECT_TRUE(With("--saver").empty()) << "a saver started while idle was inhibited";
  // Told by signals, never asked on a timer: no question while nothing changed.
  EXPECT_EQ(Count(ReadFile(log), "IsInhibited"), asked) << ReadFile(log);

  desk.Call("org.gnome.SessionManager", "/org/gnome/SessionManager",
            "org.gnome.SessionManager.Uninhibit", {std::to_string(cookie)});
  *removed = Clock::now();
  const pid_t saver = WaitForSaver(kIdleAtLeast + kStartWithin);
  EXPECT_NE(saver, 0) << "no saver after the inhibitor went: " << ReadFile(log);
  return saver;
}

TEST_F(GnomeIdle, AnIdleInhibitorHoldsMuttersWatchAndItStartsAnIdleTimeAfterItsRemoval) {
  // Mutter follows gnome-session's InhibitedActions itself: its idle watch
  // does not fire while idle is inhibited, and its idle time begins anew at
  // the removal.
  Open({"1280x720"});
  Clock::time_point removed;
  const pid_t saver = InhibitedThenRemoved(false, &removed);
  RecordFigure("gnome: inhibitor removed to the saver's start", MillisSince(removed));
  ASSERT_NE(saver, 0);
  ExpectTermEndsAll();
}

TEST_F(GnomeIdle, AnInhibitorMutterDoesNotSeeKeepsItOffAndItStartsAtItsRemoval) {
  // The watcher's own question: the watch fires while inhibited, no saver
  // starts; the end of the inhibition in the same idle time starts it at once.
  Open({"1280x720"});
  Clock::time_point removed;
  const pid_t saver = InhibitedThenRemoved(true, &removed);
  const double ms = MillisSince(removed);
  RecordFigure("gnome: inhibitor (signals only) removed to the saver's start", ms);
  ASSERT_NE(saver, 0);
  EXPECT_LT(ms, kIdleAtLeast.count()) << "it waited for a new idle time";
  ExpectTermEndsAll();
}

}  // namespace
}  // namespace e2e
