/*
 * Owns the X server, the Wine prefix and the X connection of a test run, and replaces them when a
 * test needs another screen. They depend on each other in that order: a display must exist before
 * the prefix's server starts on it, and the XSession is opened last and closed first. UseScreen
 * and UseDesk follow this order and leave either screen_ or desk_ set, which Display() picks from.
 * Launch and InstallSaver then work on whatever is current, with files numbered from one shared
 * counter.
 */
#include "E2eEnvironment.h"

#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <sstream>
#include <stdexcept>

#include "Figures.h"
#include "Files.h"
#include "Wait.h"

namespace e2e {

namespace {

E2eEnvironment* current = nullptr;
// Set during static initialisation, so the whole-run time starts before any test or set-up.
const Clock::time_point runStart = Clock::now();

std::string FromEnv(const char* name, const std::string& fallback) {
  const char* value = std::getenv(name);
  // A variable set to an empty text counts as unset.
  return value && *value ? value : fallback;
}

// Runs when the driver exits without its tear-down (a fatal X error, exit()).
void EmergencyCleanUp() {
  // current is null again after a regular tear-down, so this then does nothing at exit.
  if (current) current->TearDown();
}

}  // namespace

// Valid only from SetUp to the end of TearDown; outside that current is null.
E2eEnvironment& Env() { return *current; }

void E2eEnvironment::SetUp() {
  current = this;
  std::atexit(EmergencyCleanUp);
  // A failed boot must still reach the tear-down, which kills what started.
  try {
    Prepare();
  } catch (const std::exception& error) {
    FAIL() << "e2e set-up: " << error.what();
  }
}

void E2eEnvironment::Prepare() {
  scr_ = FromEnv("BLC_E2E_SCR", BLC_SCR_PATH);
  // A failed ASSERT returns from Prepare without throwing, leaving screen_, prefix_ and x_ null;
  // X(), Launch, UseScreen and UseDesk throw on that.
  ASSERT_TRUE(!scr_.empty() && FileExists(scr_))
      << "the saver is not built: '" << scr_ << "' (scripts/build.sh makes it)";
  const std::string missing = WinePrefix::Missing();
  ASSERT_TRUE(missing.empty()) << "Wine is missing: " << missing
                               << " (scripts/deps.sh test installs it)";
  work_ = MakeTempDir(FromEnv("BLC_E2E_TMPDIR", FromEnv("TMPDIR", "/tmp")), "blc-e2e-");
  std::filesystem::create_directories(work_ + "/logs");
  const std::string recorder = work_ + "/browser-recorder";
  // The script stands in for a browser: "$*" joins its arguments with spaces and >> appends them,
  // so each call becomes one line for BrowserCalls.
  WriteFile(recorder, "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + work_ + "/browser-calls'\n");
  chmod(recorder.c_str(), 0755);

  const auto bootStart = Clock::now();
  screen_ = std::make_unique<VirtualScreen>(1280, 720);
  prefix_ = std::make_unique<WinePrefix>(work_ + "/prefix", work_ + "/logs");
  prefix_->Boot(screen_->Display());
  StartPrefix(screen_->Display(), dpi_, true);
  std::filesystem::create_directories(prefix_->DriveC() + "/e2e");
  for (const char* helper : {"launcher", "activator", "probe", "topmost"}) {
    CopyFile(std::string(BLC_E2E_HELPERS_DIR) + "/" + helper + ".exe",
             prefix_->DriveC() + "/e2e/" + helper + ".exe");
  }
  x_ = std::make_unique<XSession>(screen_->Display());
  std::printf("[e2e] work dir %s, display %s, prefix ready in %.1f s\n", work_.c_str(),
              screen_->Display().c_str(), MillisSince(bootStart) / 1000);
}

void E2eEnvironment::TearDown() {
  // The connection goes before the X server it talks to, since a lost server is a fatal error for
  // an X client.
  x_.reset();
  if (prefix_) {
    prefix_->Stop();
    // Looked for only after Stop, so what still lives here has outlasted the prefix's own ending.
    const auto strays = prefix_->LiveProcesses();
    EXPECT_TRUE(strays.empty()) << strays.size() << " processes of the prefix outlived the run";
  }
  screen_.reset();
  desk_.reset();
  prefix_.reset();
  // After a failure the logs stay for a look; the prefix goes in any case.
  const bool failed = ::testing::UnitTest::GetInstance()->failed_test_count() > 0;
  // Only the presence of BLC_E2E_KEEP counts, even with an empty value; it then keeps the prefix
  // too.
  if (!work_.empty() && !std::getenv("BLC_E2E_KEEP")) {
    RemoveTree(failed ? work_ + "/prefix" : work_);
    if (failed) std::printf("[e2e] logs kept in %s/logs\n", work_.c_str());
  }
  std::printf("[e2e] figures:\n%s", FiguresReport().c_str());
  std::printf("[e2e] whole run %.1f s\n", MillisSince(runStart) / 1000);
  // Turns the exit handler into a no-op and ends the validity of Env().
  current = nullptr;
}

std::string E2eEnvironment::RegistryText(int dpi) const {
  char logPixels[16];
  // A dword in a registry file is eight hex digits: 96 becomes 00000060, 120 becomes 00000078.
  std::snprintf(logPixels, sizeof logPixels, "%08x", dpi);
  return "Windows Registry Editor Version 5.00\r\n\r\n"
         "[HKEY_CURRENT_USER\\Software\\Wine\\X11 Driver]\r\n"
         "\"Managed\"=\"N\"\r\n\r\n"
         "[HKEY_CURRENT_USER\\Software\\Wine\\WineBrowser]\r\n"
         "\"Browsers\"=\"" +
         work_ +
         "/browser-recorder\"\r\n\r\n"
         "[HKEY_CURRENT_USER\\Control Panel\\Desktop]\r\n"
         "\"LogPixels\"=dword:" +
         logPixels + "\r\n";
}

void E2eEnvironment::StartPrefix(const std::string& display, int dpi, bool importRegistry) {
  // The registry first, under a server of its own that then ends: Wine 10's
  // desktop takes the monitors' DPI from LogPixels when the server starts, and
  // a value imported under a running one reaches GetDpiForSystem only, never a
  // window's DPI. A persistent server started while regedit's still lingers
  // would exit at once.
  if (importRegistry) {
    prefix_->ImportRegistry(display, RegistryText(dpi));
    prefix_->Stop();
    // dpi_ tells which DPI the registry holds; UseScreen and UseDesk compare with it to skip an
    // import that would change nothing.
    dpi_ = dpi;
  }
  prefix_->StartServer(display);
}

void E2eEnvironment::UseScreen(int width, int height, int dpi) {
  // After UseDesk screen_ is null, so coming back to the same size and DPI still restarts.
  if (screen_ && screen_->Width() == width && screen_->Height() == height && dpi_ == dpi) return;
  if (!prefix_) throw std::runtime_error("the prefix did not boot");
  const auto restart = Clock::now();
  x_.reset();
  prefix_->Stop();
  screen_.reset();
  desk_.reset();
  screen_ = std::make_unique<VirtualScreen>(width, height);
  StartPrefix(screen_->Display(), dpi, dpi != dpi_);
  x_ = std::make_unique<XSession>(screen_->Display());
  RecordFigure("screen restart", MillisSince(restart));
}

void E2eEnvironment::UseDesk(const std::vector<DeskOutput>& outputs, int dpi) {
  if (!prefix_) throw std::runtime_error("the prefix did not boot");
  const auto restart = Clock::now();
  x_.reset();
  prefix_->Stop();
  screen_.reset();
  // A second layout in a row keeps the running X server and only lays its outputs anew; UseScreen
  // ends it.
  if (!desk_) desk_ = std::make_unique<DummyDesk>(work_ + "/logs");
  desk_->Lay(outputs);
  StartPrefix(desk_->Display(), dpi, dpi != dpi_);
  x_ = std::make_unique<XSession>(desk_->Display());
  RecordFigure("desk layout", MillisSince(restart));
}

const std::string& E2eEnvironment::Display() const {
  if (screen_) return screen_->Display();
  if (desk_) return desk_->Display();
  throw std::runtime_error("no screen: an earlier restart failed");
}

SaverCopy E2eEnvironment::InstallSaver() {
  // runs_ also numbers Launch's logs, so names are unique but have gaps: saver-1, run-2, saver-3.
  const std::string folder = "saver-" + std::to_string(++runs_);
  SaverCopy copy;
  copy.folder = prefix_->DriveC() + "/" + folder;
  std::filesystem::create_directories(copy.folder);
  CopyFile(scr_, copy.folder + "/BinaryLedClock.scr");
  copy.windowsPath = WinePrefix::WindowsPath(folder + "/BinaryLedClock.scr");
  return copy;
}

WineRun E2eEnvironment::Launch(const std::string& program, const std::string& commandTail,
                               const EnvVars& extra) {
  if (!prefix_) throw std::runtime_error("no prefix: the boot failed");
  RunOptions options;
  options.display = Display();
  options.env = prefix_->Env(Display());
  // Applied after the prefix's own variables, so the caller's value wins for the same name.
  for (const auto& [name, value] : extra) options.env[name] = value;
  options.launcher = Helper("launcher");
  options.program = program;
  options.commandTail = commandTail;
  const std::string base = work_ + "/logs/run-" + std::to_string(++runs_);
  options.outputPath = base + ".out";
  options.tracePath = base + ".trace";
  return WineRun(options);
}

std::string E2eEnvironment::Helper(const std::string& name) const {
  return WinePrefix::WindowsPath("e2e/" + name + ".exe");
}

std::vector<std::string> E2eEnvironment::BrowserCalls() const {
  std::vector<std::string> calls;
  std::istringstream lines(ReadFile(work_ + "/browser-calls"));
  for (std::string line; std::getline(lines, line);) calls.push_back(line);
  return calls;
}

// The recorder's >> creates the file again at the next call, and until then BrowserCalls reads a
// missing file as no calls.
void E2eEnvironment::ClearBrowserCalls() { RemoveTree(work_ + "/browser-calls"); }

}  // namespace e2e
