// The rig itself, with a plain X client (xev) in place of the saver: what
// the tests of the saver give and read must reach X, and nothing of a desk
// may outlive it.
#include <signal.h>

#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Files.h"
#include "SwayTest.h"
#include "Wait.h"

namespace e2e {
namespace {

using std::chrono::seconds;

int Occurrences(const std::string& text, const std::string& part) {
  int n = 0;
  for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

using SwayRig = SwayTest;

TEST_F(SwayRig, InputReachesAnXClientAndTheDeskLeavesNothing) {
  SwayDesk& desk = Open(kTwoOutputs);
  for (int output = 0; output < 2; ++output) {
    const Image shot = desk.Shot(output);
    EXPECT_EQ(shot.width, kTwoOutputs[output].width);
    EXPECT_EQ(shot.height, kTwoOutputs[output].height);
    EXPECT_EQ(shot.At(shot.width / 2, shot.height / 2), kSwayBackground) << output;
  }

  desk.PointerTo(300, 300);
  Process xev = desk.Start({"xev", "-name", "blc-rig"}, "xev");
  const std::string log = desk.Folder() + "/xev.out";
  ASSERT_TRUE(
      WaitUntil([&] { return ReadFile(log).find("MapNotify") != std::string::npos; }, seconds(10)));
  // The window is tiled over the whole first output, under the pointer.
  ASSERT_TRUE(WaitUntil(
      [&] {
        return desk.Sway({"-t", "get_tree"}).find("\"name\": \"blc-rig\"") != std::string::npos;
      },
      seconds(5)));
  desk.PointerBy(1, 0);
  desk.PointerBy(0, -1);
  desk.Key("a");
  desk.Click(272);
  desk.Wheel(-1);
  EXPECT_TRUE(WaitUntil(
      [&] {
        const std::string seen = ReadFile(log);
        return seen.find("root:(301,300)") != std::string::npos &&
               seen.find("root:(301,299)") != std::string::npos &&
               seen.find("(keysym 0x61, a)") != std::string::npos &&
               seen.find("button 1,") != std::string::npos &&
               seen.find("button 4,") != std::string::npos;
      },
      seconds(5)))
      << ReadFile(log);
  EXPECT_EQ(Occurrences(ReadFile(log), "KeyPress event"), 1);

  const std::vector<pid_t> inside = desk.Processes();
  EXPECT_GE(inside.size(), 4u) << "sway, XWayland, the pointer and xev at least";
  desk_.reset();
  EXPECT_TRUE(xev.WaitExit(seconds(5)).has_value());
  for (const pid_t pid : inside) {
    EXPECT_TRUE(::kill(pid, 0) == -1 && errno == ESRCH) << "pid " << pid << " outlived the desk";
  }
}

// What the saver's tests type: each key must reach X as itself, not as the
// key some other keymap has on its keycode.
TEST_F(SwayRig, EachKeyReachesAnXClientAsItself) {
  SwayDesk& desk = Open(kOneOutput);
  const std::vector<std::string> keys = {"a",       "Escape",    "space", "Return",
                                         "Shift_L", "Control_L", "F1",    "Left"};
  EXPECT_EQ(desk.KeysAsXReadsThem(keys), keys);
}

}  // namespace
}  // namespace e2e
