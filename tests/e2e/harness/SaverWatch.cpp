/*
 * Classifies what a started program puts on the screen and checks its lamps against the local
 * clock, by polling the X server, Wine's trace and the launcher's state. WatchStart settles how a
 * start turned out, WaitForLamps then times the first readable face, and WaitForTheTime compares a
 * face with the clock. The waits give up at their time-out and report that in their result.
 */
#include "SaverWatch.h"

#include <ctime>
#include <vector>

namespace e2e {

const char* Name(Outcome outcome) {
  switch (outcome) {
    case Outcome::Window:
      return "window";
    case Outcome::Prompt:
      return "prompt";
    case Outcome::Ended:
      return "ended";
    case Outcome::Undecided:
      break;
  }
  return "undecided";
}

bool PromptShown(WineRun& run, XSession& x) {
  if (run.Trace().find("MSGBOX_OnInit") != std::string::npos) return true;
  for (const auto& window : x.MappedWindows()) {
    // Both sides must be smaller: a window as wide as the screen but less high does not count as a
    // prompt.
    if (window.width < x.Width() && window.height < x.Height()) return true;
  }
  return false;
}

std::optional<std::string> TracedPromptText(const std::string& trace) {
  const std::string marker = "MSGBOX_OnInit L\"";
  const std::size_t start = trace.find(marker);
  if (start == std::string::npos) return {};
  const std::size_t begin = start + marker.size();
  // The quote counts as the end only right before a line break, so quotes inside the text stay in
  // it, and a line still being written gives no text yet.
  const std::size_t end = trace.find("\"\n", begin);
  if (end == std::string::npos) return {};
  return trace.substr(begin, end - begin);
}

StartSeen WatchStart(WineRun& run, XSession& x, std::chrono::milliseconds timeout) {
  StartSeen seen;
  WaitUntil(
      [&] {
        // Look at the screen before the end, so a window shown just before
        // the program ended is not missed.
        if (x.FullScreenWindowShown()) {
          seen.outcome = Outcome::Window;
        } else if (PromptShown(run, x)) {
          seen.outcome = Outcome::Prompt;
        } else if (run.Ended()) {
          seen.outcome = Outcome::Ended;
        }
        return seen.outcome != Outcome::Undecided;
      },
      timeout);
  // Taken after the wait, so it includes up to one poll of delay, and about the whole time-out
  // when the outcome stays undecided.
  seen.milliseconds = MillisSince(run.Started());
  return seen;
}

bool LampsShown(XSession& x, const LampPanel& panel) {
  return x.FullScreenWindowShown() && panel.Read(x.Capture()).has_value();
}

std::optional<double> WaitForLamps(WineRun& run, XSession& x, const LampPanel& panel,
                                   std::chrono::milliseconds timeout) {
  bool read = false;
  WaitUntil(
      [&] {
        // The lamps are read before the end is checked, so a face readable at the last poll still
        // counts.
        read = LampsShown(x, panel);
        return read || run.Ended();
      },
      timeout);
  if (!read) return {};
  return MillisSince(run.Started());
}

std::string WaitForTheTime(XSession& x, const LampPanel& panel, std::chrono::milliseconds timeout,
                           std::chrono::milliseconds poll) {
  std::optional<ClockTime> shown;
  ClockTime before, after;
  const bool ok = WaitUntil(
      [&] {
        // The clock is read on both sides of the capture, since the second may turn while the
        // picture is taken.
        before = LocalNow();
        shown = panel.Read(x.Capture());
        after = LocalNow();
        return shown && ShowsTimeBetween(*shown, before, after);
      },
      timeout, poll);
  if (ok) return "";
  return "shows " + (shown ? shown->Text() : std::string("nothing")) + ", clock " + before.Text();
}

ClockTime LocalNow() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {local.tm_hour, local.tm_min, local.tm_sec};
}

bool ShowsTimeBetween(const ClockTime& shown, const ClockTime& before, const ClockTime& after) {
  constexpr int kDay = 24 * 3600;
  // Everything is counted from one second before `before`, modulo a day, so midnight needs no
  // special case. With before and after both 00:00:00, from is 86399 and span 1: a face at
  // 23:59:59 has offset 0 and passes, one at 00:00:01 has offset 2 and fails.
  const int from = (before.SecondsOfDay() - 1 + kDay) % kDay;
  const int span = (after.SecondsOfDay() - from + kDay) % kDay;
  const int offset = (shown.SecondsOfDay() - from + kDay) % kDay;
  return offset <= span;
}

}  // namespace e2e
