#pragma once
// A backend that does nothing: every call succeeds with a fixed answer and
// nothing is recorded, so a tick costs only what the app itself does.
#include <cstdint>
#include <memory>
#include <string>

#include "desktop/Controls.h"
#include "desktop/Services.h"

namespace bench {

class NullDesktop final : public desktop::Services, public desktop::FormPeer {
 public:
  static constexpr desktop::Handle kWindow = 0x10;

  NullDesktop();

  // What the clock reads until changed.
  desktop::TimeOfDay clock{10, 20, 30};
  // Whether "hour.wav" is found in the program's folder.
  bool chimeFilePresent = false;
  desktop::PointApi cursor{640, 360};
  // The folder as the real toolkit would report an installed saver: longer
  // than a short-string buffer, as real paths are.
  std::string appPath = "C:\\Program Files\\Binary LED Clock";

  // Services
  std::int32_t SetWindowPos(desktop::Handle, desktop::Handle, std::int32_t, std::int32_t,
                            std::int32_t, std::int32_t, std::uint32_t) override {
    return 1;
  }
  std::int32_t SetForegroundWindow(desktop::Handle) override { return 1; }
  desktop::Handle SetActiveWindow(desktop::Handle) override { return kWindow; }
  desktop::Handle GetActiveWindow() override { return kWindow; }
  std::int32_t GetCursorPos(desktop::PointApi& point) override {
    point = cursor;
    return 1;
  }
  std::int32_t sndPlaySoundA(const std::string&, std::uint32_t) override { return 1; }
  desktop::Handle ShellExecuteA(desktop::Handle, const std::string&, const std::string&,
                                const std::string&, const std::string&, std::int32_t) override {
    return 33;
  }
  std::string Command() override { return "/s"; }
  int MsgBox(const std::string&, int) override { return desktop::kIdNo; }
  void DoEvents() override {}
  const std::string& AppPath() override { return appPath; }
  std::string Dir(const std::string&, int) override { return chimeFilePresent ? "hour.wav" : ""; }
  desktop::TimeOfDay Now() override { return clock; }
  desktop::Picture LoadPicture(desktop::Asset asset) override;
  // A bench scenario never ends the saver; reaching this is a broken setup.
  [[noreturn]] void End() override;

  // FormPeer: a 1280 x 720 pixel screen at 96 dpi.
  desktop::Handle WindowHandle() const override { return kWindow; }
  double ClientWidthTwips() const override { return 1280 * 15.0; }
  double ClientHeightTwips() const override { return 720 * 15.0; }
  void Setting(desktop::Control&, desktop::Property) override {}
  void Changed(desktop::Control&, desktop::Property) override {}

 private:
  desktop::PictureTable pictures_;
};

}  // namespace bench
