// The X11 backend's rules that need no display: the command line and the
// host's window variable, the DPI from the resource text, the fit of the
// panel in a small window.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/x11/Options.h"
#include "desktop/x11/PanelFit.h"
#include "desktop/x11/ResourceDpi.h"

namespace {

using desktop::x11::Target;

std::string Join(const std::vector<std::string>& args, const char* env) {
  std::string text = "[";
  for (const std::string& arg : args) text += arg + " ";
  return text + "] XSCREENSAVER_WINDOW=" + (env ? env : "(unset)");
}

TEST(HackOptions, WindowChoiceFirstMatchWins) {
  const struct {
    std::vector<std::string> args;
    const char* env;
    Target target;
    unsigned long window;
  } cases[] = {
      {{}, nullptr, Target::OwnWindow, 0},
      {{"--root"}, nullptr, Target::Root, 0},
      {{"-root"}, nullptr, Target::Root, 0},
      {{"--window-id", "0x1a"}, nullptr, Target::HostWindow, 26},
      {{"-window-id", "42"}, nullptr, Target::HostWindow, 42},
      {{"--window-id", "0X1F"}, nullptr, Target::HostWindow, 31},
      {{"--window-id", "4294967295"}, nullptr, Target::HostWindow, 4294967295ul},
      {{"--root", "--window-id", "7"}, nullptr, Target::HostWindow, 7},
      {{"--root"}, "0x2a", Target::HostWindow, 42},
      {{"--window-id", "5"}, "17", Target::HostWindow, 17},
      {{}, "0x00c00007", Target::HostWindow, 0xc00007},
      {{"--root"}, "", Target::Root, 0},  // set but empty: not a window
  };
  for (const auto& c : cases) {
    const desktop::x11::Options options = desktop::x11::ParseOptions(c.args, c.env);
    EXPECT_EQ(options.target, c.target) << Join(c.args, c.env);
    EXPECT_EQ(options.window, c.window) << Join(c.args, c.env);
  }
}

TEST(HackOptions, ChimeVersionAndHelp) {
  auto chime = desktop::x11::ParseOptions({"--root", "--chime", "/srv/bell.wav"}, nullptr);
  EXPECT_EQ(chime.chime, "/srv/bell.wav");
  EXPECT_EQ(chime.target, Target::Root);
  EXPECT_EQ(desktop::x11::ParseOptions({"-chime", "a b.wav"}, nullptr).chime, "a b.wav");
  EXPECT_TRUE(desktop::x11::ParseOptions({"--version"}, nullptr).version);
  EXPECT_TRUE(desktop::x11::ParseOptions({"-help"}, nullptr).help);
  EXPECT_TRUE(desktop::x11::ParseOptions({}, nullptr).chime.empty());
}

TEST(HackOptions, BadInputIsRefusedWithItsReason) {
  const struct {
    std::vector<std::string> args;
    const char* env;
    const char* reason;
  } cases[] = {
      {{"--bogus"}, nullptr, "unknown option \"--bogus\""},
      {{"root"}, nullptr, "unknown option \"root\""},
      {{"---root"}, nullptr, "unknown option"},
      {{"--window-id"}, nullptr, "--window-id needs a value"},
      {{"--window-id", "abc"}, nullptr, "window id \"abc\" is not a number"},
      {{"--window-id", "0x"}, nullptr, "is not a number"},
      {{"--window-id", "-5"}, nullptr, "is not a number"},
      {{"--window-id", "12a"}, nullptr, "is not a number"},
      {{"--window-id", " 12"}, nullptr, "is not a number"},
      {{"--window-id", "4294967296"}, nullptr, "is not a number"},
      {{"--window-id", "99999999999999999999999"}, nullptr, "is not a number"},
      {{"--chime"}, nullptr, "--chime needs a value"},
      {{"--chime", ""}, nullptr, "needs a file name"},
      {{"--root"}, "zz", "XSCREENSAVER_WINDOW \"zz\" is not a number"},
  };
  for (const auto& c : cases) {
    try {
      desktop::x11::ParseOptions(c.args, c.env);
      ADD_FAILURE() << Join(c.args, c.env) << " was accepted";
    } catch (const desktop::x11::BadArguments& bad) {
      EXPECT_NE(std::string(bad.what()).find(c.reason), std::string::npos)
          << Join(c.args, c.env) << ": " << bad.what();
      EXPECT_EQ(std::string(bad.what()).find('\n'), std::string::npos) << "one line";
    }
  }
}

TEST(ResourceDpi, XftDpiOr96) {
  const struct {
    const char* resources;
    int dpi;
  } cases[] = {
      {nullptr, 96},
      {"", 96},
      {"Xft.dpi:\t120\n", 120},
      {"Xft.antialias:\t1\nXft.dpi:\t144\nXft.hinting:\t1\n", 144},
      {"Xft.dpi: 192", 192},  // last line without a line break
      {"Xft.dpi:\t96.6\n", 97},
      {"Xft.dpi:\t120  \n", 120},
      {"Xft.dpi:\t120\nXft.dpi:\t144\n", 144},  // the later line wins
      {"Xft.dpi:\tabc\n", 96},
      {"Xft.dpi:\t\n", 96},
      {"Xft.dpi:\t0\n", 96},
      {"Xft.dpi:\t-120\n", 96},
      {"Xft.dpi:\t120dpi\n", 96},
      {"Xft.dpi:\t1e9\n", 96},
      {"*dpi:\t120\n", 96},
      {"XTerm*Xft.dpi:\t120\n", 96},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(desktop::x11::DpiFromResources(c.resources), c.dpi)
        << "[" << (c.resources ? c.resources : "null") << "]";
  }
}

TEST(PanelFit, ScalesDownOnlyWhatDoesNotFitKeepingProportions) {
  constexpr double kPanelW = 5055, kPanelH = 2535;
  const struct {
    int dpi, width, height;
    bool scaled;
  } cases[] = {
      {96, 1920, 1080, false}, {96, 337, 169, false},  // exactly the panel's size at 96 dpi
      {96, 800, 450, false},   {96, 336, 400, true},   // one pixel too narrow
      {96, 400, 168, true},                            // one pixel too low
      {96, 300, 225, true},                            // a settings dialog's preview
      {192, 640, 480, true},                           // the panel is 674 wide at 192 dpi
      {144, 1280, 720, false},
  };
  for (const auto& c : cases) {
    const double fit = desktop::x11::FitDpi(c.dpi, kPanelW, kPanelH, c.width, c.height);
    const std::string name = std::to_string(c.dpi) + " dpi in " + std::to_string(c.width) + "x" +
                             std::to_string(c.height);
    if (!c.scaled) {
      EXPECT_EQ(fit, c.dpi) << name;
      continue;
    }
    EXPECT_LT(fit, c.dpi) << name;
    const double w = kPanelW * fit / 1440, h = kPanelH * fit / 1440;
    const int m = desktop::x11::kFitMargin;
    EXPECT_LE(w, c.width - 2 * m + 1e-9) << name;
    EXPECT_LE(h, c.height - 2 * m + 1e-9) << name;
    // The tighter side is filled: no smaller than it must be.
    EXPECT_TRUE(w > c.width - 2 * m - 1 || h > c.height - 2 * m - 1) << name;
  }
  // A window of a few pixels still gets lamps of one pixel.
  const double tiny = desktop::x11::FitDpi(96, kPanelW, kPanelH, 3, 2);
  EXPECT_EQ(desktop::TwipsToPixels(825, tiny), 1);
}

}  // namespace
