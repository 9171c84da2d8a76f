// Start-up as the screen-saver host drives it: the argument text alone picks
// a full-screen window, the configuration prompt, or an end with nothing shown.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "E2eEnvironment.h"
#include "Figures.h"
#include "SaverWatch.h"

namespace e2e {
namespace {

using std::chrono::seconds;

struct StartCase {
  const char* name;
  const char* tail;  // the command line after the quoted program token
  Outcome expected;
};

// The argument text is the tail without its first blank.
const StartCase kStartCases[] = {
    {"NoArguments", "", Outcome::Prompt},
    {"EmptyArgumentText", " ", Outcome::Prompt},
    {"Configure", " /c", Outcome::Prompt},
    {"ConfigureUpperCase", " /C", Outcome::Prompt},
    {"ConfigureWithWindow", " /c:1234", Outcome::Prompt},
    {"Run", " /s", Outcome::Window},
    {"RunUpperCase", " /S", Outcome::Window},
    {"RunWithMore", " /s 7", Outcome::Window},
    {"Preview", " /p 1234", Outcome::Ended},
    {"DashS", " -s", Outcome::Ended},
    {"BareS", " s", Outcome::Ended},
    {"SlashAlone", " /", Outcome::Ended},
    {"BlankBeforeRun", "  /s", Outcome::Ended},
};

void PrintTo(const StartCase& c, std::ostream* out) { *out << c.name; }

class StartUp : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartUp, ShowsExactlyTheExpectedOutcome) {
  const StartCase& c = GetParam();
  Env().UseScreen(1280, 720);
  const SaverCopy saver = Env().InstallSaver();
  WineRun run = Env().Launch(saver.windowsPath, c.tail, {{"WINEDEBUG", "+msgbox"}});
  const StartSeen seen = WatchStart(run, Env().X(), seconds(20));
  EXPECT_EQ(Name(seen.outcome), std::string(Name(c.expected)))
      << "tail [" << c.tail << "] after " << seen.milliseconds << " ms";
  RecordFigure(std::string("start to ") + Name(seen.outcome), seen.milliseconds);
  if (c.expected == Outcome::Ended) {
    // Nothing may turn up late either: the process is gone and stays unseen.
    EXPECT_TRUE(run.WaitEnded(seconds(10)).has_value());
    EXPECT_FALSE(Env().X().FullScreenWindowShown());
    EXPECT_FALSE(PromptShown(run, Env().X()));
  }
  if (c.expected == Outcome::Window) {
    EXPECT_FALSE(PromptShown(run, Env().X())) << "a window and a prompt";
    const LampPanel panel(1280, 720, 1.0);
    EXPECT_TRUE(WaitForLamps(run, Env().X(), panel, seconds(10)).has_value())
        << "the window shows no lamps";
  }
  run.Kill();
}

INSTANTIATE_TEST_SUITE_P(ArgumentText, StartUp, ::testing::ValuesIn(kStartCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
