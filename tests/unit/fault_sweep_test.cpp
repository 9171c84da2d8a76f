// Every platform operation and every property write made to fail, once and
// for good, at start-up, while running and behind the prompt: the saver still
// ends on a key-down and on a pointer move, and no failure escapes a handler.
#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "app/Form1.h"
#include "tests/fake/ScriptedDesktop.h"

namespace {

enum class Phase { StartUp, Running, Prompting };

// Where the sweep's script reaches an operation; Skipped: never armed there.
enum class Reach { Called, NotCalled, Skipped };

struct Operation {
  std::string name;
  Reach startUp, running, prompting;
};

struct SweepCase {
  std::string operation;
  fake::FailMode mode;
  Phase phase;
  Reach reach;
};

// What the saver does with the failure in place, reasoned from the failure rules.
enum class Outcome {
  Runs,          // running; a key-down ends it, so does a pointer move
  PointerBlind,  // running; a key-down ends it, a pointer move cannot be seen
  EndsItself,    // the watchdog ends it with no input at all
  Prompted,      // the prompt was shown, then the program ended; never shown
};

std::vector<Operation> Operations() {
  constexpr Reach C = Reach::Called, N = Reach::NotCalled;
  std::vector<Operation> operations = {
      {"SetWindowPos", C, C, C},
      {"SetForegroundWindow", C, N, N},
      {"SetActiveWindow", C, N, N},
      // Armed at start-up, the watchdog's calls first come at its first tick.
      {"GetActiveWindow", C, C, N},
      {"GetCursorPos", C, C, N},
      {"sndPlaySoundA", C, C, N},
      {"ShellExecuteA", N, N, C},
      {"Command", C, N, C},
      {"MsgBox", N, N, C},
      {"DoEvents", C, N, N},
      {"AppPath", C, C, C},
      {"Dir", C, C, C},
      {"Now", C, C, C},
      // Loaded only while the toolkit builds the form, before any handler runs.
      {"LoadPicture", Reach::Skipped, N, Reach::Skipped},
      // End cannot fail: it is what the sweep looks for.
      {"Form1.Visible", C, N, N},
      {"Form1.WindowState", C, N, N},
      {"Frame1.Left", C, N, N},
      {"Frame1.Top", C, N, N},
  };
  const struct {
    const char* name;
    int lamps;
  } rows[] = {{"LedH", 5}, {"LedM", 6}, {"LedS", 6}};
  for (const auto& row : rows) {
    for (int bit = 0; bit < row.lamps; ++bit) {
      const std::string lamp = std::string(row.name) + "(" + std::to_string(bit) + ")";
      operations.push_back({lamp + ".Tag", C, C, C});
      operations.push_back({lamp + ".Picture", C, C, C});
    }
  }
  return operations;
}

std::vector<SweepCase> Cases() {
  std::vector<SweepCase> cases;
  for (const Operation& operation : Operations()) {
    for (fake::FailMode mode : {fake::FailMode::Once, fake::FailMode::Always}) {
      const std::pair<Phase, Reach> phases[] = {{Phase::StartUp, operation.startUp},
                                                {Phase::Running, operation.running},
                                                {Phase::Prompting, operation.prompting}};
      for (const auto& [phase, reach] : phases) {
        if (reach != Reach::Skipped) cases.push_back({operation.name, mode, phase, reach});
      }
    }
  }
  return cases;
}

Outcome Expect(const SweepCase& c) {
  if (c.phase == Phase::Prompting) return Outcome::Prompted;
  // A configuration test that fails to evaluate counts as met.
  if (c.operation == "Command" && c.phase == Phase::StartUp) return Outcome::Prompted;
  // So does the active-window test: the tick that evaluates it ends the saver.
  if (c.operation == "GetActiveWindow") return Outcome::EndsItself;
  if (c.operation == "GetCursorPos") {
    // A failed read counts as (0, 0). After a real position that is a move; at
    // the first tick (0, 0) is recorded and the next real read is the move. For
    // good, every read is (0, 0) and no move can be seen.
    const bool alwaysFromStart = c.phase == Phase::StartUp && c.mode == fake::FailMode::Always;
    return alwaysFromStart ? Outcome::PointerBlind : Outcome::EndsItself;
  }
  return Outcome::Runs;
}

constexpr desktop::PointApi kRest{640, 360};

struct SaverRun {
  std::unique_ptr<fake::ScriptedDesktop> desktop = std::make_unique<fake::ScriptedDesktop>();
  app::Form1* form = nullptr;
};

// Start-up at 08:04:04, the first tick, then three refreshes that each toggle
// every lamp and change the hour, so every write and three chimes fall due.
SaverRun Scenario(const SweepCase& c) {
  SaverRun run;
  fake::ScriptedDesktop& desktop = *run.desktop;
  desktop.arguments = c.phase == Phase::Prompting ? "/c" : "/s";
  desktop.cursor = kRest;
  desktop.AddFile("hour.wav");
  desktop.SetClock(8, 4, 4);
  // The box stays open a second, so refreshes and ticks run behind it.
  if (c.phase == Phase::Prompting) desktop.AnswerPrompt(desktop::kIdYes, 1000);
  if (c.phase != Phase::Running) desktop.Fail(c.operation, c.mode);
  run.form = &desktop.Start<app::Form1>();
  desktop.Advance(100);
  if (c.phase == Phase::Running) {
    desktop.ClearCalls();
    desktop.Fail(c.operation, c.mode);
  }
  const desktop::TimeOfDay steps[] = {{23, 59, 59}, {0, 0, 0}, {8, 4, 4}};
  for (const desktop::TimeOfDay& step : steps) {
    desktop.SetClock(step.hour, step.minute, step.second);
    desktop.Advance(500);
  }
  return run;
}

// Calls of the operation, and those of them that failed.
struct Seen {
  int calls = 0;
  int failed = 0;
};

Seen Look(const fake::ScriptedDesktop& desktop, const std::string& operation) {
  Seen seen;
  const std::string failedSuffix = " failed";
  for (const std::string& call : desktop.calls()) {
    if (call.compare(0, operation.size(), operation) != 0 || call.size() == operation.size()) {
      continue;
    }
    const char next = call[operation.size()];
    if (next != '(' && next != '=' && next != ' ') continue;
    ++seen.calls;
    if (call.size() >= failedSuffix.size() &&
        call.compare(call.size() - failedSuffix.size(), failedSuffix.size(), failedSuffix) == 0) {
      ++seen.failed;
    }
  }
  return seen;
}

const char* PhaseName(Phase phase) {
  return phase == Phase::StartUp ? "StartUp" : phase == Phase::Running ? "Running" : "Prompting";
}

std::string CaseName(const ::testing::TestParamInfo<SweepCase>& info) {
  const SweepCase& c = info.param;
  std::string name =
      std::string(PhaseName(c.phase)) + (c.mode == fake::FailMode::Once ? "_Once_" : "_Always_");
  for (char ch : c.operation) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
}

void PrintTo(const SweepCase& c, std::ostream* out) {
  *out << c.operation << (c.mode == fake::FailMode::Once ? " once" : " always") << " from "
       << PhaseName(c.phase);
}

class FaultSweep : public ::testing::TestWithParam<SweepCase> {};

TEST_P(FaultSweep, SaverStillEndsAndNothingEscapes) {
  const SweepCase& c = GetParam();
  const Outcome outcome = Expect(c);

  SaverRun keyRun = Scenario(c);
  fake::ScriptedDesktop& desktop = *keyRun.desktop;
  const Seen seen = Look(desktop, c.operation);
  if (c.reach == Reach::Called) {
    EXPECT_GE(seen.failed, 1) << "the failure never came into play";
  } else {
    EXPECT_EQ(seen.calls, 0) << "the script reaches an operation listed as not called";
  }
  EXPECT_EQ(desktop.escapedFailures(), 0);

  switch (outcome) {
    case Outcome::Prompted:
      EXPECT_TRUE(desktop.ended());
      EXPECT_EQ(desktop.CountCalls("MsgBox("), 1) << "the prompt is shown once";
      EXPECT_EQ(desktop.CountCalls("Form1.Visible"), 0) << "the window is never shown";
      return;
    case Outcome::EndsItself:
      EXPECT_TRUE(desktop.ended()) << "the failure itself ends the saver";
      EXPECT_TRUE(keyRun.form->SaverRunning) << "ended by the watchdog, after start-up";
      return;
    case Outcome::Runs:
    case Outcome::PointerBlind:
      ASSERT_FALSE(desktop.ended()) << "ended with no input";
      EXPECT_TRUE(keyRun.form->SaverRunning);
      break;
  }

  desktop.PressKey(0x41);
  desktop.Advance(0);  // keys only: no tick falls due
  EXPECT_TRUE(desktop.ended()) << "a key-down ends it";
  EXPECT_EQ(desktop.escapedFailures(), 0);

  SaverRun pointerRun = Scenario(c);
  ASSERT_FALSE(pointerRun.desktop->ended());
  pointerRun.desktop->cursor = {kRest.x + 1, kRest.y};
  pointerRun.desktop->Advance(outcome == Outcome::Runs ? 100 : 1000);
  EXPECT_EQ(pointerRun.desktop->ended(), outcome == Outcome::Runs)
      << (outcome == Outcome::Runs ? "a one-pixel move ends it at the next tick"
                                   : "with every read (0, 0) a move cannot be seen");
  EXPECT_EQ(pointerRun.desktop->escapedFailures(), 0);
}

INSTANTIATE_TEST_SUITE_P(EveryOperation, FaultSweep, ::testing::ValuesIn(Cases()), CaseName);

}  // namespace
