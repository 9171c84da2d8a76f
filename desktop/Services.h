#pragma once
// The operating system and toolkit facilities the app uses, one interface
// with the Windows names. Backends implement it; failures are thrown.
#include <cstdint>
#include <stdexcept>
#include <string>

#include "desktop/Picture.h"

namespace desktop {

// A window handle as a plain integer, so nothing above the backend needs
// <windows.h>.
using Handle = std::intptr_t;

// A point as the Windows cursor call fills it: x then y, screen pixels.
struct PointApi {
  std::int32_t x = 0;
  std::int32_t y = 0;
};

// The local time of day, 24-hour clock.
struct TimeOfDay {
  int hour = 0;
  int minute = 0;
  int second = 0;
};

// What a platform operation throws when it fails.
class PlatformError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Message-box answers and styles used here.
constexpr int kIdYes = 6;
constexpr int kIdNo = 7;

// Directory look-up mask: ordinary files only.
constexpr int kNormalFilesOnly = 0;

class Services {
 public:
  virtual ~Services() = default;

  // user32
  virtual std::int32_t SetWindowPos(Handle window, Handle insertAfter, std::int32_t x,
                                    std::int32_t y, std::int32_t cx, std::int32_t cy,
                                    std::uint32_t flags) = 0;
  virtual std::int32_t SetForegroundWindow(Handle window) = 0;
  virtual Handle SetActiveWindow(Handle window) = 0;
  virtual Handle GetActiveWindow() = 0;
  virtual std::int32_t GetCursorPos(PointApi& point) = 0;

  // winmm: file is 8-bit text in the ANSI code page.
  virtual std::int32_t sndPlaySoundA(const std::string& file, std::uint32_t flags) = 0;

  // shell32
  virtual Handle ShellExecuteA(Handle owner, const std::string& verb, const std::string& file,
                               const std::string& parameters, const std::string& directory,
                               std::int32_t showCommand) = 0;

  // The command line without the program's own name.
  virtual std::string Command() = 0;
  // Modal message box captioned with the application's title; the button chosen.
  virtual int MsgBox(const std::string& prompt, int style) = 0;
  // Handles every event pending at this moment.
  virtual void DoEvents() = 0;
  // The folder of the program file, as the toolkit reports it ("C:\" at a root).
  virtual const std::string& AppPath() = 0;
  // The name of the file at path, or "" when none matches the attribute mask.
  virtual std::string Dir(const std::string& path, int attributes) = 0;
  // One reading of the local clock.
  virtual TimeOfDay Now() = 0;
  // A picture of the program's own design.
  virtual Picture LoadPicture(Asset asset) = 0;
  // Ends the process at once: no further statement, event or clean-up.
  [[noreturn]] virtual void End() = 0;
};

}  // namespace desktop
