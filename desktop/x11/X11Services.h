#pragma once
// The services of a Linux desktop: the clock, the program's folder and its
// chime, sound, and the end. Activation and the cursor are answered in the
// saver's own run and belong to the host elsewhere; prompts and the shell
// are not here.
#include <cstdint>
#include <ctime>
#include <string>

#include "desktop/Services.h"
#include "desktop/sound/WavePlayer.h"
#include "desktop/x11/ProcessEnd.h"
#include "desktop/x11/WindowCalls.h"

namespace desktop::x11 {

class X11Services final : public desktop::Services {
 public:
  // command: what Command() reports (CommandText). saver: the saver's own
  // run's answers, nullptr in any other run.
  X11Services(std::string command, std::string chime, sound::WavePlayer& sound, ProcessEnd& end,
              FormWindow& window, SaverInput* saver);

  std::int32_t SetWindowPos(Handle window, Handle insertAfter, std::int32_t x, std::int32_t y,
                            std::int32_t cx, std::int32_t cy, std::uint32_t flags) override;
  std::int32_t SetForegroundWindow(Handle window) override;
  Handle SetActiveWindow(Handle window) override;
  Handle GetActiveWindow() override;
  std::int32_t GetCursorPos(PointApi& point) override;
  std::int32_t sndPlaySoundA(const std::string& file, std::uint32_t flags) override;
  Handle ShellExecuteA(Handle owner, const std::string& verb, const std::string& file,
                       const std::string& parameters, const std::string& directory,
                       std::int32_t showCommand) override;
  std::string Command() override;
  int MsgBox(const std::string& prompt, int style) override;
  void DoEvents() override;
  const std::string& AppPath() override;
  std::string Dir(const std::string& path, int attributes) override;
  TimeOfDay Now() override;
  Picture LoadPicture(Asset asset) override;
  [[noreturn]] void End() override;

 private:
  // The POSIX path of one of the app's paths; the last one is kept, since
  // the chime rule asks for the same file at every refresh.
  const std::string& Posix(const std::string& path);
  // The saver's answers; in any other run these calls belong to the host and
  // throw.
  SaverInput& Saver(const char* operation);

  std::string command_;
  std::string chime_;
  std::string appPath_;        // the executable does not move while it runs
  std::string asked_, posix_;  // the last path Posix was given, and its answer
  // The last second read and its local time: the two refreshes of a second
  // read the same one.
  std::time_t second_ = -1;
  TimeOfDay time_{};
  sound::WavePlayer& sound_;
  ProcessEnd& end_;
  FormWindow& window_;
  SaverInput* saver_;
  PictureTable pictures_;
};

}  // namespace desktop::x11
