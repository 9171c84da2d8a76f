#pragma once
// A fixture that starts the saver with "/s" on the standard screen, the
// pointer parked first, and waits until its lamps show.
#include <gtest/gtest.h>

#include <memory>

#include "Checks.h"
#include "E2eEnvironment.h"
#include "Figures.h"
#include "SaverWatch.h"

namespace e2e {

class RunningSaver : public ::testing::Test {
 protected:
  static constexpr int kWidth = 1280, kHeight = 720;

  void TearDown() override {
    if (saver_) saver_->Kill();
  }

  // Returns false (with a failure) when no face appeared or it ended.
  // stays: start-up's last steps (focus, activation) and, for pointer tests,
  // the first watchdog ticks that record the pointer, none of which shows.
  bool Start(int pointerX, int pointerY, const EnvVars& extra = {}, const SaverCopy* copy = nullptr,
             std::chrono::milliseconds stays = std::chrono::milliseconds(300)) {
    Env().UseScreen(kWidth, kHeight);
    Env().X().MoveTo(pointerX, pointerY);
    copy_ = copy ? *copy : Env().InstallSaver();
    saver_ = std::make_unique<WineRun>(Env().Launch(copy_.windowsPath, " /s", extra));
    const LampPanel panel(kWidth, kHeight, 1.0);
    const auto shown = WaitForFaceUp(
        saver_->Started(), [&] { return LampsShown(Env().X(), panel); },
        [&] { return saver_->Ended(); }, std::chrono::seconds(20), stays);
    if (shown) RecordFigure("launch to first frame", *shown);
    return shown.has_value();
  }

  // Milliseconds from now until the saver ends, if it does within the time-out.
  std::optional<double> TimeToEnd(std::chrono::milliseconds timeout) {
    const auto from = Clock::now();
    if (!saver_->WaitEnded(timeout)) return {};
    return MillisSince(from);
  }

  WineRun& Saver() { return *saver_; }
  const SaverCopy& Copy() const { return copy_; }

 private:
  SaverCopy copy_;
  std::unique_ptr<WineRun> saver_;
};

}  // namespace e2e
