// The X11 backend's rules that need no display: the command line and the
// host's window variable, the DPI from the resource text, the fit of the
// panel in a small window, the pointer the saver reports.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "desktop/x11/Options.h"
#include "desktop/x11/PanelFit.h"
#include "desktop/x11/PointerTrack.h"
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
    bool saver = false;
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
      {{"--saver"}, nullptr, Target::OwnWindow, 0, true},
      {{"-saver", "--chime", "b.wav"}, nullptr, Target::OwnWindow, 0, true},
      // Asked for by name, the saver is no guest of a leftover host variable.
      {{"--saver"}, "0x2a", Target::OwnWindow, 0, true},
      {{"--saver"}, "zz", Target::OwnWindow, 0, true},
  };
  for (const auto& c : cases) {
    const desktop::x11::Options options = desktop::x11::ParseOptions(c.args, c.env);
    EXPECT_EQ(options.target, c.target) << Join(c.args, c.env);
    EXPECT_EQ(options.window, c.window) << Join(c.args, c.env);
    EXPECT_EQ(options.saver, c.saver) << Join(c.args, c.env);
    EXPECT_EQ(desktop::x11::ChooseMode(options),
              c.saver ? desktop::x11::Mode::Saver : desktop::x11::Mode::Hosted)
        << Join(c.args, c.env);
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
      {{"--saver", "--root"}, nullptr, "--saver cannot be used with --root"},
      {{"-root", "-saver"}, "0x2a", "--saver cannot be used with --root"},
      {{"-window-id", "5", "-saver"}, nullptr, "--saver cannot be used with --window-id"},
      {{"--saver", "--window-id", "x"}, nullptr, "window id \"x\" is not a number"},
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

TEST(HackOptions, CommandTextIsTheWindowsSaversInTheSaversOwnRun) {
  using desktop::x11::CommandText;
  using desktop::x11::Mode;
  EXPECT_EQ(CommandText(Mode::Saver, {"--saver"}), "/s");
  EXPECT_EQ(CommandText(Mode::Saver, {"--chime", "/srv/a.wav", "-saver"}), "/s");
  EXPECT_EQ(CommandText(Mode::Hosted, {"--root", "--chime", "a.wav"}), "--root --chime a.wav");
  EXPECT_EQ(CommandText(Mode::Hosted, {}), "");
}

// The pointer the saver reports: every motion after the first moments counts,
// the catch-up motion of the first moments and a click's jump do not.
TEST(PointerTrack, ReportsMovesAbsorbsSettlingAndClickJumps) {
  using desktop::x11::PointerTrack;
  const PointerTrack::Clock::time_point t0{};
  const auto at = [&](int ms) { return t0 + std::chrono::milliseconds(ms); };
  const auto settled = at(300);

  PointerTrack track;
  EXPECT_TRUE(track.Settling(at(0))) << "not started";
  track.Moved(5, 5, at(0));  // before the first reading: nothing to follow from
  track.Start(100, 100, settled);
  EXPECT_EQ(track.X(), 100);
  EXPECT_EQ(track.Y(), 100);
  track.Moved(107, 100, at(10));  // the compositor's real position arrives
  track.Moved(108, 101, at(299));
  EXPECT_EQ(track.X(), 100) << "settling";
  EXPECT_EQ(track.Y(), 100);
  EXPECT_TRUE(track.Settling(at(299)));
  EXPECT_FALSE(track.Settling(settled));

  track.Moved(109, 101, settled);  // one pixel right, counted from 108,101
  EXPECT_EQ(track.X(), 101);
  EXPECT_EQ(track.Y(), 100);
  track.Clicked(400, 300);  // the position came with the click
  EXPECT_EQ(track.X(), 101);
  EXPECT_EQ(track.Y(), 100);
  track.Moved(400, 299, at(400));  // one pixel up from the click
  EXPECT_EQ(track.X(), 101);
  EXPECT_EQ(track.Y(), 99);
  track.Clicked(400, 299);  // a click where the pointer is moves nothing
  track.Moved(399, 299, at(500));
  EXPECT_EQ(track.X(), 100);
  EXPECT_EQ(track.Y(), 99);

  // A layout change: the server's move of the pointer, before or after the
  // layout's event, is taken back to the last reading and not counted.
  int x = 0, y = 0;
  track.Read(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 99);
  track.Moved(1023, 299, at(600));
  EXPECT_EQ(track.X(), 724) << "counted until the layout's event";
  track.Resettle(at(900));
  EXPECT_EQ(track.X(), 100);
  EXPECT_EQ(track.Y(), 99);
  track.Moved(1279, 299, at(610));
  track.Read(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 99);
  track.Moved(1279, 300, at(900));  // settled again: one pixel down counts
  track.Read(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);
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
