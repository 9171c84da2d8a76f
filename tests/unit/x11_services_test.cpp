// The X11 services against a scripted window: which calls each run answers
// and what reaches the window. The watchdog's calls are the saver's own
// run's; in a host's window or one of our own the host (or the user) watches
// and they throw, as do the calls no run of ours has.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <vector>

#include "X11ScriptedWindow.h"
#include "desktop/MonitorCovers.h"
#include "desktop/Services.h"
#include "desktop/sound/WavePlayer.h"
#include "desktop/x11/ProcessEnd.h"
#include "desktop/x11/X11Services.h"

namespace {

using x11test::ScriptedWindow;

enum class Op {
  OnTop,
  NotOnTop,
  OnTopOther,
  Events,
  Foreground,
  ForegroundOther,
  Activate,
  ActivateOther,
  Active,
  Cursor,
  Shell,
  Prompt
};
enum class Runs { Every, SaverOnly, None };

constexpr desktop::Handle kOther = 0x1e00007;
constexpr desktop::Handle kNotTopmost = -2;  // HWND_NOTOPMOST

// Makes the call; what it returned, as text.
std::string Call(desktop::x11::X11Services& os, Op op) {
  const desktop::Handle form = ScriptedWindow::kHandle;
  desktop::PointApi point;
  switch (op) {
    case Op::OnTop:
      return std::to_string(os.SetWindowPos(form, desktop::kTopmost, 0, 0, 0, 0, 0));
    case Op::NotOnTop:
      return std::to_string(os.SetWindowPos(form, kNotTopmost, 0, 0, 0, 0, 0));
    case Op::OnTopOther:
      return std::to_string(os.SetWindowPos(kOther, desktop::kTopmost, 0, 0, 0, 0, 0));
    case Op::Events:
      os.DoEvents();
      return "";
    case Op::Foreground:
      return std::to_string(os.SetForegroundWindow(form));
    case Op::ForegroundOther:
      return std::to_string(os.SetForegroundWindow(kOther));
    case Op::Activate:
      return std::to_string(os.SetActiveWindow(form));
    case Op::ActivateOther:
      return std::to_string(os.SetActiveWindow(kOther));
    case Op::Active:
      return std::to_string(os.GetActiveWindow());
    case Op::Cursor:
      os.GetCursorPos(point);
      return std::to_string(point.x) + "," + std::to_string(point.y);
    case Op::Shell:
      return std::to_string(os.ShellExecuteA(0, "open", "https://a.example/", "", "", 1));
    case Op::Prompt:
      return std::to_string(os.MsgBox("Open?", 4));
  }
  return "?";
}

TEST(X11Services, TheWatchdogsCallsAreTheSaversOwnRunsAndReachOnlyTheFormsWindow) {
  const std::string form = std::to_string(ScriptedWindow::kHandle);
  const struct {
    const char* name;
    Op op;
    Runs runs;
    std::string result;
    std::vector<std::string> calls;  // what reaches the window where it runs
  } cases[] = {
      {"SetWindowPos on top", Op::OnTop, Runs::Every, "1", {"KeepAbove(on)"}},
      {"SetWindowPos not on top", Op::NotOnTop, Runs::Every, "1", {"KeepAbove(off)"}},
      {"SetWindowPos of another window", Op::OnTopOther, Runs::None, "", {}},
      {"DoEvents", Op::Events, Runs::Every, "", {"HandlePendingEvents"}},
      {"SetForegroundWindow", Op::Foreground, Runs::SaverOnly, "1", {"TakeFocus"}},
      {"SetForegroundWindow of another window", Op::ForegroundOther, Runs::None, "", {}},
      // It returns the window active before the call.
      {"SetActiveWindow", Op::Activate, Runs::SaverOnly, "0", {"TakeFocus"}},
      {"SetActiveWindow of another window", Op::ActivateOther, Runs::None, "", {}},
      {"GetActiveWindow", Op::Active, Runs::SaverOnly, "0", {}},
      {"GetCursorPos", Op::Cursor, Runs::SaverOnly, "640,-12", {"CursorPos"}},
      {"ShellExecuteA", Op::Shell, Runs::None, "", {}},
      {"MsgBox", Op::Prompt, Runs::None, "", {}},
  };
  desktop::sound::WavePlayer sound;
  desktop::x11::ProcessEnd end(sound);
  for (const auto& c : cases) {
    for (const bool saverRun : {false, true}) {
      const std::string name = std::string(c.name) + (saverRun ? " in the saver" : " elsewhere");
      ScriptedWindow window;
      window.x = 640;
      window.y = -12;
      desktop::x11::X11Services os("", "", sound, end, window, saverRun ? &window : nullptr);
      const bool answered = c.runs == Runs::Every || (c.runs == Runs::SaverOnly && saverRun);
      if (!answered) {
        EXPECT_THROW(Call(os, c.op), desktop::PlatformError) << name;
        EXPECT_TRUE(window.calls.empty()) << name << ": " << window.calls.size() << " calls";
        continue;
      }
      EXPECT_EQ(Call(os, c.op), c.result) << name;
      EXPECT_EQ(window.calls, c.calls) << name;
    }
  }
  // The saver answers with what its window knows of the focus.
  ScriptedWindow focused;
  focused.active = ScriptedWindow::kHandle;
  desktop::x11::X11Services saver("", "", sound, end, focused, &focused);
  EXPECT_EQ(Call(saver, Op::Active), form);
  EXPECT_EQ(Call(saver, Op::Activate), form) << "SetActiveWindow: the window active before";
}

// The chime's path is worked out once and kept: a call for another path, and
// a file that comes or goes between calls, are each answered afresh.
TEST(X11Services, DirAnswersEachPathAsItIsNowWhateverWasAskedBefore) {
  char folder[] = "/tmp/blc-dir-XXXXXX";
  ASSERT_NE(mkdtemp(folder), nullptr);
  const std::string chime = std::string(folder) + "/chime.wav";
  const std::string other = std::string(folder) + "/other.wav";
  desktop::sound::WavePlayer sound;
  desktop::x11::ProcessEnd end(sound);
  ScriptedWindow window;
  desktop::x11::X11Services os("", chime, sound, end, window, nullptr);
  const std::string hour = os.AppPath() + "\\hour.wav";  // as the app asks for it
  const auto make = [](const std::string& path, bool there) {
    if (!there) return void(std::remove(path.c_str()));
    if (std::FILE* file = std::fopen(path.c_str(), "w")) std::fclose(file);
  };
  const struct {
    bool chimeThere, otherThere;
    const char* ask;  // "hour" or "other"
    const char* found;
  } steps[] = {
      {false, false, "hour", ""},          {true, false, "hour", "chime.wav"},
      {true, true, "other", "other.wav"},  {true, false, "other", ""},
      {true, false, "hour", "chime.wav"},  {false, true, "hour", ""},
      {false, true, "other", "other.wav"},
  };
  int step = 0;
  for (const auto& s : steps) {
    make(chime, s.chimeThere);
    make(other, s.otherThere);
    const bool askHour = std::string(s.ask) == "hour";
    EXPECT_EQ(os.Dir(askHour ? hour : other, desktop::kNormalFilesOnly), s.found)
        << "step " << step << ": " << s.ask;
    ++step;
  }
  make(chime, false);
  make(other, false);
  rmdir(folder);
}

}  // namespace
