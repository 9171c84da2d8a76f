#pragma once
// Watching a started saver as a person would: did a full-screen window, a
// message box or nothing at all appear, and what do the lamps read.
#include <chrono>
#include <optional>
#include <string>

#include "LampPanel.h"
#include "WineRun.h"
#include "XSession.h"

namespace e2e {

enum class Outcome { Window, Prompt, Ended, Undecided };
const char* Name(Outcome outcome);

struct StartSeen {
  Outcome outcome = Outcome::Undecided;
  double milliseconds = 0;  // from launch to the outcome
};

// A viewable window smaller than the screen, or Wine's message-box trace.
bool PromptShown(WineRun& run, XSession& x);
// The text the message box was opened with, as traced by WINEDEBUG=+msgbox.
std::optional<std::string> TracedPromptText(const std::string& trace);
// The first of: the full-screen window, the prompt, the program's end with
// nothing shown.
StartSeen WatchStart(WineRun& run, XSession& x, std::chrono::milliseconds timeout);

// A full-screen window is shown and the lamps on the screen read as a clock.
bool LampsShown(XSession& x, const LampPanel& panel);
// Waits until the lamps are readable; the milliseconds from launch to then.
std::optional<double> WaitForLamps(WineRun& run, XSession& x, const LampPanel& panel,
                                   std::chrono::milliseconds timeout);

// The local time of day now, as the saver's clock reads it.
ClockTime LocalNow();

// Waits until the screen's lamps read the time; "" then, else what they
// showed last and the clock beside it.
std::string WaitForTheTime(XSession& x, const LampPanel& panel, std::chrono::milliseconds timeout,
                           std::chrono::milliseconds poll = std::chrono::milliseconds(10));

// Whether a face read between before and after is the time: the face may lag
// the clock by one refresh (500 ms), so the second before counts too.
bool ShowsTimeBetween(const ClockTime& shown, const ClockTime& before, const ClockTime& after);

}  // namespace e2e
