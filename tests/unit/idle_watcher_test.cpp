// The idle watcher's rules on a scripted idle source and a scripted saver:
// when the saver starts, that it never runs twice, not while the session is
// inhibited, what the ends of the saver, the source and the watcher do; when
// an idle time that must be asked for (the X server's) is read; and what
// mutter's idle and user-active watches mean.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "desktop/idle/IdleClock.h"
#include "desktop/idle/MutterWatches.h"
#include "desktop/idle/Watcher.h"

namespace {

using desktop::idle::IdleClock;
using desktop::idle::MutterWatches;
using desktop::idle::Watcher;

class ScriptedSaver : public desktop::idle::SaverProcess {
 public:
  bool Start() override {
    log += "start ";
    return starts;
  }
  void Stop() override { log += "stop "; }

  std::string log;
  bool starts = true;  // false: the process cannot be started
};

// Sends one event of a script to the watcher.
void Send(const std::string& word, Watcher& watcher, ScriptedSaver& saver) {
  if (word == "idle") watcher.Idle();
  if (word == "active") watcher.Active();
  if (word == "inhibit") watcher.Inhibited(true);
  if (word == "uninhibit") watcher.Inhibited(false);
  if (word == "lost") watcher.SourceLost();
  if (word == "ended") watcher.SaverEnded();
  if (word == "term") watcher.Terminate(SIGTERM);
  if (word == "refuse") saver.starts = false;
}

TEST(IdleWatcher, EventsToTheSaversStartsAndStops) {
  const struct {
    const char* script;
    const char* calls;
    bool runs;
  } cases[] = {
      {"idle", "start ", true},
      {"active", "", false},
      // Never a second saver: idle again (mutter fires after a click during
      // the saver), with or without input between.
      {"idle idle", "start ", true},
      {"idle active idle", "start ", true},
      // After an end it waits for the next idle time, which needs input first.
      {"idle ended idle", "start ", false},
      {"idle ended active idle", "start start ", true},
      // Input told before the end (a compositor tells of the key that ends
      // the saver before its exit is seen) begins the next idle time.
      {"idle active ended idle", "start start ", true},
      {"idle active idle ended idle", "start ", false},
      // Not while inhibited; the end of the inhibition while still idle starts it.
      {"inhibit idle", "", false},
      {"inhibit idle idle", "", false},
      {"inhibit idle uninhibit", "start ", true},
      {"inhibit idle active uninhibit", "", false},
      {"inhibit idle active uninhibit idle", "start ", true},
      {"idle inhibit", "start ", true},  // a saver running when a video starts stays
      {"idle ended inhibit uninhibit", "start ", false},
      // A saver that cannot start is tried once per idle time, not in a loop.
      {"refuse idle idle uninhibit", "start ", false},
      {"refuse idle active idle", "start start ", false},
  };
  for (const auto& c : cases) {
    ScriptedSaver saver;
    Watcher watcher(saver);
    std::istringstream words(c.script);
    for (std::string word; words >> word;) Send(word, watcher, saver);
    EXPECT_EQ(saver.log, c.calls) << c.script;
    EXPECT_EQ(watcher.SaverRuns(), c.runs) << c.script;
    EXPECT_FALSE(watcher.Ended()) << c.script;
  }
}

TEST(IdleWatcher, SignalsAndALostSourceStopTheSaverAndEndTheWatcher) {
  const struct {
    const char* script;
    const char* calls;
    int status, signal;
  } cases[] = {
      {"idle term", "start stop ", 0, SIGTERM},
      {"term", "", 0, SIGTERM},
      {"idle ended term", "start ", 0, SIGTERM},  // a saver gone is not stopped again
      {"idle lost", "start stop ", 1, 0},
      {"lost", "", 1, 0},
      {"idle ended lost", "start ", 1, 0},
      // Once ended, nothing more: no start, no second stop, the first end stays.
      {"term idle", "", 0, SIGTERM},
      {"idle term lost idle active idle", "start stop ", 0, SIGTERM},
      {"lost uninhibit term", "", 1, 0},
  };
  for (const auto& c : cases) {
    ScriptedSaver saver;
    Watcher watcher(saver);
    std::istringstream words(c.script);
    for (std::string word; words >> word;) Send(word, watcher, saver);
    EXPECT_EQ(saver.log, c.calls) << c.script;
    ASSERT_TRUE(watcher.Ended()) << c.script;
    EXPECT_EQ(watcher.Ended()->status, c.status) << c.script;
    EXPECT_EQ(watcher.Ended()->signal, c.signal) << c.script;
    EXPECT_FALSE(watcher.SaverRuns()) << c.script;
  }
}

// A session whose idle time is read as the X server's: input at given times
// (a key also ends a running saver), a saver that may end without input, and
// the watcher and the clock run as the real loop runs them, in simulated
// milliseconds.
struct Session {
  std::int64_t idleMs = 2000;
  std::vector<std::int64_t> inputs;  // clicks and moves that do not end the saver
  std::vector<std::int64_t> keys;    // input that ends a running saver
  std::vector<std::int64_t> faults;  // the saver ends without input
  std::int64_t until = 10000;
};

// When the saver started and when the idle time was read.
struct Seen {
  std::vector<std::int64_t> starts, reads;
};

Seen Live(const Session& session) {
  const auto& [idleMs, inputs, keys, faults, until] = session;
  Seen seen;
  auto& [starts, reads] = seen;
  ScriptedSaver saver;
  Watcher watcher(saver);
  IdleClock clock(static_cast<std::uint32_t>(idleMs));
  std::int64_t lastInput = 0, nextRead = 0;
  std::vector<std::int64_t> all = inputs;
  all.insert(all.end(), keys.begin(), keys.end());
  for (std::int64_t t : all) lastInput = std::min(lastInput, t);  // before the start
  auto at = [](const std::vector<std::int64_t>& times, std::int64_t now) {
    return std::find(times.begin(), times.end(), now) != times.end();
  };
  for (std::int64_t now = 0; now <= until; ++now) {
    if (now > 0 && (at(inputs, now) || at(keys, now))) lastInput = now;
    if (watcher.SaverRuns() && (at(keys, now) || at(faults, now))) watcher.SaverEnded();
    if (now != nextRead) continue;
    reads.push_back(now);
    const IdleClock::Reading reading = clock.Read(now, static_cast<std::uint64_t>(now - lastInput));
    if (reading.active) watcher.Active();
    if (reading.idle) {
      const bool ran = watcher.SaverRuns();
      watcher.Idle();
      if (!ran && watcher.SaverRuns()) starts.push_back(now);
    }
    EXPECT_GT(reading.waitMs, 0) << "at " << now;
    nextRead = now + std::max<std::int64_t>(reading.waitMs, 1);
  }
  return seen;
}

std::string Times(const std::vector<std::int64_t>& times) {
  std::string text;
  for (std::int64_t t : times) text += std::to_string(t) + " ";
  return text;
}

TEST(IdleClock, StartsAfterTheTimeReadingOnlyWhenItCouldFirstBeReached) {
  const struct {
    const char* name;
    Session session;
    const char* starts;
    const char* reads;
  } cases[] = {
      {"idle from the start", {2000, {}, {}, {}, 5000}, "2000 ", "0 2000 4000 "},
      {"input before the time moves it on",
       {2000, {500, 1200}, {}, {}, 6000},
       "3200 ",
       "0 2000 3200 5200 "},
      {"idle longer than the time already: at once",
       {2000, {-5000}, {}, {}, 3000},
       "0 ",
       "0 2000 "},
      {"a key ends it, the next idle time starts it again",
       {2000, {}, {3000}, {}, 8000},
       "2000 5000 ",
       "0 2000 4000 5000 7000 "},
      // Input during the saver that does not end it makes a new idle time: no
      // second saver; the key that ends it is what counts.
      {"never a second saver",
       {2000, {2500, 4100}, {7000}, {}, 10000},
       "2000 9000 ",
       "0 2000 4000 4500 6100 8100 9000 "},
      {"an end without input waits for input and a new idle time",
       {2000, {5500}, {}, {3000}, 9000},
       "2000 7500 ",
       "0 2000 4000 6000 7500 "},
      {"a long time: one reading per idle time",
       {300000, {}, {}, {}, 1000000},
       "300000 ",
       "0 300000 600000 900000 "},
  };
  for (const auto& c : cases) {
    const Seen seen = Live(c.session);
    EXPECT_EQ(Times(seen.starts), c.starts) << c.name;
    EXPECT_EQ(Times(seen.reads), c.reads) << c.name;
  }
}

TEST(IdleClock, SmallDisagreementsOfTheTwoClocksAreNoInput) {
  // The server's count runs a little behind or ahead of ours between readings.
  IdleClock clock(2000);
  EXPECT_TRUE(clock.Read(0, 2000).idle);
  for (const std::int64_t skew : {-40, 40, -900, 900}) {
    const IdleClock::Reading reading = clock.Read(2000, static_cast<std::uint64_t>(4000 + skew));
    EXPECT_FALSE(reading.active) << skew;
    EXPECT_FALSE(reading.idle) << skew;
    EXPECT_EQ(reading.waitMs, 2000) << skew;
  }
  // Input a millisecond after that reading is input all the same, and the
  // next reading is when its idle time is reached.
  const IdleClock::Reading input = clock.Read(4000, 1999);
  EXPECT_TRUE(input.active);
  EXPECT_FALSE(input.idle);
  EXPECT_EQ(input.waitMs, 1);
}

// Mutter's watches as GNOME sends them: "fire" the idle watch (after every
// idle period), "user" the one-shot user-active watch (the next input), and
// the saver's end as the watcher's loop sees it, in either order with the
// key that caused it.
TEST(MutterWatches, EachIdleFiringIsANewIdleTimeOneUserActiveWatchAtATime) {
  const struct {
    const char* script;
    const char* calls;
    bool runs;
    int activeWatchesAdded;
  } cases[] = {
      {"fire", "start ", true, 1},
      // The key that ends the saver: mutter tells it before the saver's end
      // is reaped, or after. Either way the next idle time starts it again.
      {"fire user ended fire", "start start ", true, 2},
      {"fire ended user fire", "start start ", true, 2},
      // A click during the saver: input for mutter, which fires again after
      // the idle time; never a second saver.
      {"fire user fire", "start ", true, 2},
      {"fire user fire user ended fire", "start start ", true, 3},
      // Idle again with no input between (as mutter never fires): one watch.
      {"fire fire", "start ", true, 1},
      // Inhibited when the watch fires: the end of the inhibition starts it,
      // unless input came first.
      {"inhibit fire uninhibit", "start ", true, 1},
      {"inhibit fire user uninhibit", "", false, 1},
      {"inhibit fire user uninhibit fire", "start ", true, 2},
  };
  for (const auto& c : cases) {
    ScriptedSaver saver;
    Watcher watcher(saver);
    MutterWatches watches;
    int added = 0;
    std::istringstream words(c.script);
    for (std::string word; words >> word;) {
      if (word == "fire") {
        added += watches.IdleFired(watcher) ? 1 : 0;
      } else if (word == "user") {
        watches.UserActiveFired(watcher);
      } else {
        Send(word, watcher, saver);
      }
    }
    EXPECT_EQ(saver.log, c.calls) << c.script;
    EXPECT_EQ(watcher.SaverRuns(), c.runs) << c.script;
    EXPECT_EQ(added, c.activeWatchesAdded) << c.script;
  }
}

}  // namespace
