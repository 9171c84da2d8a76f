// The configuration prompt: what it says, and that its answer alone decides
// whether the website is opened, once, before the program ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "E2eEnvironment.h"
#include "SaverWatch.h"

namespace e2e {
namespace {

using std::chrono::seconds;

struct AnswerCase {
  const char* name;
  const char* key;
  bool opensWebsite;
};

void PrintTo(const AnswerCase& c, std::ostream* out) { *out << c.name; }

// Yes is the default button; Escape cancels, which counts as No.
const AnswerCase kAnswers[] = {
    {"No", "n", false},
    {"Escape", "Escape", false},
    {"Yes", "y", true},
    {"ReturnOnDefaultYes", "Return", true},
};

// The message box once it is on screen and can take keys.
bool BoxMapped(XSession& x) {
  for (const auto& window : x.MappedWindows()) {
    if (window.width < x.Width() && window.height < x.Height()) return true;
  }
  return false;
}

class Prompt : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(Prompt, AnswerDecidesTheWebsiteThenTheProgramEnds) {
  const AnswerCase& c = GetParam();
  Env().UseScreen(1280, 720);
  Env().ClearBrowserCalls();
  const SaverCopy saver = Env().InstallSaver();
  WineRun run = Env().Launch(saver.windowsPath, " /c");
  ASSERT_TRUE(WaitUntil([&] { return BoxMapped(Env().X()) || run.Ended(); }, seconds(20)));
  ASSERT_FALSE(run.Ended()) << "ended without asking";

  // Without a window manager the keys go to the window under the pointer: the
  // box, in the middle of the screen, wherever an earlier test left it.
  Env().X().MoveTo(1280 / 2, 720 / 2);
  Env().X().Key(c.key);
  EXPECT_TRUE(run.WaitEnded(seconds(10)).has_value()) << "still running after the answer";
  EXPECT_FALSE(Env().X().FullScreenWindowShown());

  if (c.opensWebsite) {
    // The shell opens asynchronously: the call may land after the end.
    EXPECT_TRUE(WaitUntil([] { return !Env().BrowserCalls().empty(); }, seconds(15)));
    EXPECT_FALSE(WaitUntil([] { return Env().BrowserCalls().size() > 1; }, seconds(2)));
    EXPECT_EQ(Env().BrowserCalls(), std::vector<std::string>{BLC_WEBSITE});
  } else {
    EXPECT_FALSE(WaitUntil([] { return !Env().BrowserCalls().empty(); }, seconds(3)))
        << "opened: " << Env().BrowserCalls().front();
  }
  run.Kill();
}

INSTANTIATE_TEST_SUITE_P(Answers, Prompt, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PromptText, SaysThereIsNothingToConfigureUnderTheApplicationsTitle) {
  Env().UseScreen(1280, 720);
  const SaverCopy saver = Env().InstallSaver();
  WineRun run = Env().Launch(saver.windowsPath, " /c", {{"WINEDEBUG", "+msgbox"}});
  ASSERT_TRUE(WaitUntil([&] { return BoxMapped(Env().X()) || run.Ended(); }, seconds(20)));
  // The trace escapes the line breaks: each CR LF reads \r\n.
  const auto text = TracedPromptText(run.Trace());
  ASSERT_TRUE(text.has_value()) << run.Trace();
  EXPECT_EQ(*text,
            "No configuration available for this screensaver.\\r\\n\\r\\n"
            "Visit the Corvanel website?");
  std::vector<std::string> names;
  for (const auto& window : Env().X().MappedWindows()) names.push_back(window.name);
  EXPECT_NE(std::find(names.begin(), names.end(), BLC_APP_TITLE), names.end())
      << "no window captioned '" << BLC_APP_TITLE << "'";
  run.Kill();
}

}  // namespace
}  // namespace e2e
