#pragma once
// What the whole run shares: one virtual screen, one booted Wine prefix with
// its registry, the helper programs, the browser recorder and the saver file.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "DummyDesk.h"
#include "VirtualScreen.h"
#include "WinePrefix.h"
#include "WineRun.h"
#include "XSession.h"

namespace e2e {

// A copy of the saver in a folder of its own inside the prefix.
struct SaverCopy {
  std::string folder;       // Unix path of the folder
  std::string windowsPath;  // C:\saver-N\BinaryLedClock.scr
};

class E2eEnvironment : public ::testing::Environment {
 public:
  void SetUp() override;
  void TearDown() override;

  // Restarts the screen (and the prefix's processes) when size or DPI differ.
  void UseScreen(int width, int height, int dpi = 96);
  // Moves the run onto a desk of several monitors (Xorg's dummy driver), laid
  // out as given; the prefix's processes restart on it.
  void UseDesk(const std::vector<DeskOutput>& outputs, int dpi = 96);
  int Dpi() const { return dpi_; }
  XSession& X() {
    if (!x_) throw std::runtime_error("no X session: an earlier restart failed");
    return *x_;
  }
  const VirtualScreen& Screen() const { return *screen_; }
  WinePrefix& Prefix() { return *prefix_; }
  const std::string& WorkDir() const { return work_; }

  SaverCopy InstallSaver();
  // Starts program (a Windows path) with exactly: "program" + commandTail.
  WineRun Launch(const std::string& program, const std::string& commandTail,
                 const EnvVars& extra = {});
  // The Windows path of a helper program: "launcher", "activator", "probe", "topmost".
  std::string Helper(const std::string& name) const;

  // Each call of the browser the prefix opened, one argument text a line.
  std::vector<std::string> BrowserCalls() const;
  void ClearBrowserCalls();

 private:
  void Prepare();
  const std::string& Display() const;
  std::string RegistryText(int dpi) const;
  // Starts the prefix's persistent server on display, after importing the
  // registry for dpi when asked.
  void StartPrefix(const std::string& display, int dpi, bool importRegistry);

  std::string work_;
  std::string scr_;
  int dpi_ = 96;
  int runs_ = 0;
  std::unique_ptr<VirtualScreen> screen_;
  std::unique_ptr<DummyDesk> desk_;  // in use while screen_ is not
  std::unique_ptr<WinePrefix> prefix_;
  std::unique_ptr<XSession> x_;
};

E2eEnvironment& Env();

}  // namespace e2e
