/*
 * Runs start-up on a scripted desktop and judges it by what the desktop logged: which calls were
 * made, in what order, and whether the program ended. A table first ties the argument text to one
 * of three outcomes, which Observe reads back. The later tests look closer at the prompt and the
 * run path, and inject failures to show that start-up carries on. Arguments, answers, failures and
 * the clock must be scripted before the start, because start-up has already run when Start
 * returns.
 */
#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "app/AppInfo.h"
#include "tests/unit/SaverFixture.h"

namespace {

using testing_support::kWindow;
using testing_support::SaverTest;

const std::string kPrompt =
    "No configuration available for this screensaver.\r\n\r\nVisit the Corvanel website?";

enum class Outcome { Prompt, Run, End };

const char* Name(Outcome outcome) {
  return outcome == Outcome::Prompt ? "prompt" : outcome == Outcome::Run ? "run" : "end";
}

// Judges by the log and the end state, not by the arguments. Prompt needs a message box, no shown
// window and an ended program; Run needs a shown window, no message box, a program still going and
// SaverRunning set. The rest must be a plain end, so a mixture, such as a prompt followed by a
// shown window, fails here even where End was expected.
Outcome Observe(const fake::ScriptedDesktop& desktop, const app::Form1& form) {
  const bool prompted = desktop.CountCalls("MsgBox(") > 0;
  const bool shown = desktop.CountCalls("Form1.Visible=true") > 0;
  if (prompted && !shown && desktop.ended()) return Outcome::Prompt;
  if (shown && !prompted && !desktop.ended() && form.SaverRunning) return Outcome::Run;
  EXPECT_TRUE(desktop.ended() && !prompted && !shown) << "more than one outcome";
  return Outcome::End;
}

struct ArgumentCase {
  std::string arguments;
  Outcome outcome;
};

class ArgumentText : public SaverTest, public ::testing::WithParamInterface<ArgumentCase> {};

TEST_P(ArgumentText, ChoosesTheMode) {
  const ArgumentCase& c = GetParam();
  app::Form1& form = Start(c.arguments);
  // Compared by name, so a failure prints "run" or "end" instead of a bare enum value.
  EXPECT_STREQ(Name(Observe(desktop, form)), Name(c.outcome))
      << "arguments \"" << c.arguments << "\"";
  EXPECT_EQ(desktop.escapedFailures(), 0);
}

// The start of the text decides and case does not matter: "/Config" prompts like "/c", and "/s 7"
// runs like "/s". A leading blank is not skipped, so " /s" ends the program, and a lone blank does
// not count as the empty text, which prompts.
INSTANTIATE_TEST_SUITE_P(
    Table, ArgumentText,
    ::testing::Values(ArgumentCase{"", Outcome::Prompt}, ArgumentCase{"/c", Outcome::Prompt},
                      ArgumentCase{"/C", Outcome::Prompt}, ArgumentCase{"/c:1234", Outcome::Prompt},
                      ArgumentCase{"/Config", Outcome::Prompt}, ArgumentCase{"/s", Outcome::Run},
                      ArgumentCase{"/S", Outcome::Run}, ArgumentCase{"/s 7", Outcome::Run},
                      ArgumentCase{"/p 1234", Outcome::End}, ArgumentCase{"-s", Outcome::End},
                      ArgumentCase{"s", Outcome::End}, ArgumentCase{"/", Outcome::End},
                      ArgumentCase{" /s", Outcome::End}, ArgumentCase{" ", Outcome::End}),
    [](const auto& info) { return testing_support::CaseName(info.param.arguments, info.index); });

using Prompt = SaverTest;

TEST_F(Prompt, ShowsTheExactTextStyleAndTitle) {
  Start("/c");
  // Comparing the whole list also fails on a second prompt.
  EXPECT_EQ(desktop.CallsStartingWith("MsgBox("),
            std::vector<std::string>{"MsgBox(" + kPrompt + ",36," + desktop.appTitle + ")"});
}

// Every answer ends the program there (the call log ends at End()); only Yes
// opens the website, once, and the window is never shown.
TEST_F(Prompt, OnlyYesOpensTheWebsiteAndEveryAnswerEnds) {
  struct Case {
    const char* why;
    const char* arguments;
    int answer;
    bool promptFails;
    bool opens;
  } cases[] = {
      {"yes", "/c", desktop::kIdYes, false, true},
      {"no", "", desktop::kIdNo, false, false},
      {"cancel", "", 2, false, false},
      {"a prompt that fails opens nothing", "", desktop::kIdYes, true, false},
  };
  for (const Case& c : cases) {
    // A desktop for each case, so that calls logged for one answer are not counted for the next.
    fake::ScriptedDesktop prompted;
    prompted.arguments = c.arguments;
    prompted.AnswerPrompt(c.answer);
    if (c.promptFails) prompted.Fail("MsgBox");
    prompted.Start<app::Form1>();
    EXPECT_EQ(prompted.CountCalls("ShellExecuteA"), c.opens ? 1 : 0) << c.why;
    EXPECT_TRUE(prompted.ended()) << c.why;
    ASSERT_FALSE(prompted.calls().empty()) << c.why;
    EXPECT_EQ(prompted.calls().back(), "End()") << c.why;
    if (c.opens) {
      // The last two calls together show that the website is opened directly before the end, with
      // nothing between.
      const std::vector<std::string> tail(prompted.calls().end() - 2, prompted.calls().end());
      EXPECT_EQ(tail,
                (std::vector<std::string>{
                    "ShellExecuteA(" + kWindow + ",Open," + app::kMakerWebsite + ",,,1)", "End()"}))
          << c.why;
    }
    EXPECT_EQ(prompted.CountCalls("Form1.Visible"), 0) << c.why << ": the window is never shown";
  }
}

using RunPath = SaverTest;

TEST_F(RunPath, StepsInOrderAndTheFlagLast) {
  std::vector<bool> runningAtCall;
  // Samples the flag at every logged call. Calls can come before the form exists, hence the test
  // for null.
  desktop.onCall = [&](const std::string&) {
    if (desktop.form())
      runningAtCall.push_back(static_cast<app::Form1*>(desktop.form())->SaverRunning);
  };
  desktop.SetClock(12, 34, 56);
  app::Form1& form = Start("/s");

  std::vector<std::string> steps;
  // The log is the outer loop, so the steps keep the order in which they happened; looping over
  // the names first would group them by name and hide a wrong order.
  for (const std::string& call : desktop.calls()) {
    for (const char* step : {"SetWindowPos", "Form1.Visible", "Form1.WindowState", "DoEvents",
                             "SetForegroundWindow", "SetActiveWindow", "LedS(0).Picture"}) {
      if (call.rfind(step, 0) == 0) steps.push_back(call);
    }
  }
  // Expected twice before the first lamp is written. That lamp is unlit because second 56 is
  // 111000 in binary, so its lowest bit is 0.
  const std::string onTop = "SetWindowPos(" + kWindow + ",-1,0,0,0,0,19)";
  EXPECT_EQ(steps, (std::vector<std::string>{onTop, onTop, "LedS(0).Picture=unlit",
                                             "Form1.Visible=true", "Form1.WindowState=2",
                                             "DoEvents()", "SetForegroundWindow(" + kWindow + ")",
                                             "SetActiveWindow(" + kWindow + ")"}));
  // The lamps showed the time before the window was shown.
  EXPECT_EQ(testing_support::Lamps(form), testing_support::Expected(12, 34, 56));
  ASSERT_FALSE(runningAtCall.empty());
  for (bool running : runningAtCall) EXPECT_FALSE(running) << "set before the last call";
  EXPECT_TRUE(form.SaverRunning);
  EXPECT_FALSE(desktop.ended());
  EXPECT_EQ(desktop.activeWindow, fake::ScriptedDesktop::kWindow);
}

// A step that fails is skipped; the rest of start-up runs.
struct FailureCase {
  const char* operation;
  const char* arguments;
  // Picks which reading of the arguments fails: the first belongs to the configuration test, the
  // second to the run test.
  bool nth2;  // fail the second call (the run test reads the arguments again)
  bool prompted;
  bool running;
};

class StartupFailure : public SaverTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartupFailure, GoesOnWithTheNextStep) {
  const FailureCase& c = GetParam();
  // Yes is needed for the ShellExecuteA case to reach its call; the other cases that prompt must
  // end with it as well.
  desktop.AnswerPrompt(desktop::kIdYes);
  if (c.nth2) {
    desktop.FailNth(c.operation, 2);
  } else {
    desktop.Fail(c.operation, fake::FailMode::Once);
  }
  app::Form1& form = Start(c.arguments);
  EXPECT_EQ(desktop.CountCalls("MsgBox(") > 0, c.prompted) << c.operation;
  EXPECT_EQ(form.SaverRunning, c.running) << c.operation;
  EXPECT_EQ(desktop.ended(), !c.running) << c.operation;
  EXPECT_EQ(desktop.escapedFailures(), 0) << c.operation;
  // A failed call is logged with " failed" at its end, which is seven characters. Exactly one such
  // entry proves that the injected failure was really hit; a misspelt operation would otherwise
  // pass unnoticed. The size test keeps the subtraction from wrapping around on short entries.
  int failed = 0;
  for (const std::string& call : desktop.calls()) {
    failed += call.size() > 7 && call.compare(call.size() - 7, 7, " failed") == 0;
  }
  EXPECT_EQ(failed, 1) << "the injected failure happened once: " << c.operation;
  if (c.running) {
    // Every run step was tried once, the failed one included.
    for (const char* step : {"SetWindowPos(", "Form1.Visible", "Form1.WindowState", "DoEvents(",
                             "SetForegroundWindow(", "SetActiveWindow("}) {
      EXPECT_GE(desktop.CountCalls(step), 1) << step << " with " << c.operation << " failing";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, StartupFailure,
    ::testing::Values(
        // The configuration test counts as met: the prompt shows even for "/s".
        FailureCase{"Command", "/s", false, true, false},
        // A failed prompt opens nothing.
        FailureCase{"MsgBox", "/c", false, true, false},
        FailureCase{"ShellExecuteA", "/c", false, true, false},
        // The run test counts as met: the program ends.
        FailureCase{"Command", "/s", true, false, false},
        FailureCase{"SetWindowPos", "/s", false, false, true},
        FailureCase{"Now", "/s", false, false, true},
        FailureCase{"Form1.Visible", "/s", false, false, true},
        FailureCase{"Form1.WindowState", "/s", false, false, true},
        FailureCase{"DoEvents", "/s", false, false, true},
        FailureCase{"SetForegroundWindow", "/s", false, false, true},
        FailureCase{"SetActiveWindow", "/s", false, false, true}),
    [](const auto& info) {
      // "Command" with "/s" is in the table twice, so the index goes into the call too: test names
      // within a suite must be unique.
      return testing_support::CaseName(std::string(info.param.operation) + info.param.arguments,
                                       info.index);
    });

// Both calls fail here, yet start-up completes and the program is still going when Start returns.
// The end comes only once time moves on.
TEST_F(RunPath, WindowThatNeverBecameActiveEndsAtTheFirstTick) {
  desktop.Fail("SetForegroundWindow");
  desktop.Fail("SetActiveWindow");
  Start("/s");
  ASSERT_FALSE(desktop.ended());
  desktop.Advance(100);
  EXPECT_TRUE(desktop.ended());
}

// The key is queued before the start, so it is waiting when start-up yields. SetForegroundWindow
// is the step after the yield, and its count of zero shows that start-up went no further.
TEST_F(RunPath, KeyDuringTheYieldEndsBeforeTheFlagIsSet) {
  desktop.PressKey('A');
  app::Form1& form = Start("/s");
  EXPECT_TRUE(desktop.ended());
  EXPECT_FALSE(form.SaverRunning);
  EXPECT_EQ(desktop.CountCalls("SetForegroundWindow"), 0);
  EXPECT_EQ(desktop.lastKeyCode(), 0);
}

}  // namespace
