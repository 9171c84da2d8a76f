// The harness itself: the launcher hands a program exactly the command line
// it was given, blanks and quotes included, so argument texts are what the
// tests say.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "E2eEnvironment.h"

namespace e2e {
namespace {

TEST(Launcher, HandsOverTheCommandLineVerbatim) {
  const char* tails[] = {"", " ", " /s", "  /s", " /c:1234", " \"two words\" \\x\\"};
  for (const char* tail : tails) {
    SCOPED_TRACE(std::string("tail [") + tail + "]");
    WineRun run = Env().Launch(Env().Helper("probe"), tail);
    const auto status = run.WaitEnded(std::chrono::seconds(30));
    ASSERT_TRUE(status.has_value());
    const std::string expected = "cmdline=[\"" + Env().Helper("probe") + "\"" + tail + "]";
    // The launcher's own failures are on its stderr, with Wine's.
    EXPECT_NE(run.Output().find(expected + "\n"), std::string::npos)
        << "status " << *status << "; stdout: " << run.Output() << "; stderr: " << run.Trace();
  }
}

}  // namespace
}  // namespace e2e
