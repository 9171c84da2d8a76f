#pragma once
// A fixture that starts the saver with "/s" on the standard screen, the
// pointer parked first, and waits until its lamps show.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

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

  // Returns false (with a failure) when no face appeared.
  // settle: time given to start-up's last steps (focus, activation) and, for
  // pointer tests, to the first watchdog ticks that record the pointer.
  bool Start(int pointerX, int pointerY, const EnvVars& extra = {}, const SaverCopy* copy = nullptr,
             std::chrono::milliseconds settle = std::chrono::milliseconds(300)) {
    Env().UseScreen(kWidth, kHeight);
    Env().X().MoveTo(pointerX, pointerY);
    copy_ = copy ? *copy : Env().InstallSaver();
    saver_ = std::make_unique<WineRun>(Env().Launch(copy_.windowsPath, " /s", extra));
    const LampPanel panel(kWidth, kHeight, 1.0);
    const auto shown = WaitForLamps(*saver_, Env().X(), panel, std::chrono::seconds(20));
    EXPECT_TRUE(shown.has_value()) << "no face; ended: " << saver_->Ended();
    if (!shown) return false;
    RecordFigure("launch to first frame", *shown);
    std::this_thread::sleep_for(settle);
    EXPECT_FALSE(saver_->Ended()) << "ended by itself during start-up";
    return !saver_->Ended();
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
