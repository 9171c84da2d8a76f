#pragma once
// The services of a Linux desktop: the clock, the program's folder and its
// chime, sound, and the end. Activation and the cursor are answered in the
// saver's own run and belong to the host under a daemon; prompts and the
// shell are not here.
#include <memory>
#include <string>
#include <vector>

#include "desktop/Services.h"
#include "desktop/sound/WavePlayer.h"

namespace desktop::x11 {

class FormHost;

class X11Services final : public desktop::Services {
 public:
  // command: what Command() reports (CommandText).
  X11Services(std::string command, std::string chime);

  void SetHost(FormHost* host) { host_ = host; }
  // Stops the sound, waiting for it a moment at most, and ends the process
  // with code.
  [[noreturn]] void Exit(int code);
  // Tells the sound to stop and dies by signal without waiting, so that the
  // parent sees the status it expects of a program that caught it.
  [[noreturn]] void DieBy(int signal);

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
  std::string Posix(const std::string& path);
  // The host, when it runs the saver on its own; otherwise these calls
  // belong to the daemon and throw.
  FormHost& SaverHost(const char* operation);

  std::string command_;
  std::string chime_;
  std::string appPath_;  // the executable does not move while it runs
  FormHost* host_ = nullptr;
  sound::WavePlayer player_;
  PictureTable pictures_;
};

}  // namespace desktop::x11
