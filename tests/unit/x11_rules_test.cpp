// The X11 backend's rules that need no display: the command line and the
// host's window variable, the DPI from the resource text, the fit of the
// panel in a small window, the pointer and the focus the saver reports, the
// keys it hands on, where its window belongs.
#include <X11/extensions/XI2.h>
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <ios>
#include <string>
#include <vector>

#include "desktop/x11/FocusTrack.h"
#include "desktop/x11/KeyCodes.h"
#include "desktop/x11/Options.h"
#include "desktop/x11/PanelFit.h"
#include "desktop/x11/Placement.h"
#include "desktop/x11/PointerTrack.h"
#include "desktop/x11/ResourceDpi.h"

namespace {

using desktop::x11::Mode;

// Text for failure messages; an unset variable reads differently from an empty one, since the
// cases cover both.
std::string Join(const std::vector<std::string>& args, const char* env) {
  std::string text = "[";
  for (const std::string& arg : args) text += arg + " ";
  return text + "] XSCREENSAVER_WINDOW=" + (env ? env : "(unset)");
}

// Without --saver or --idle, a number in the host's variable comes first, then --window-id, then
// --root, whatever their order on the command line: "--window-id 5" with the variable at 17 gives
// window 17. Ids may be decimal or hexadecimal up to 4294967295, the largest 32-bit value.
TEST(HackOptions, WindowChoiceFirstMatchWins) {
  const struct {
    std::vector<std::string> args;
    // Null means the variable is not set.
    const char* env;
    Mode mode;
    // True only if the root window is really the one chosen; a window number from either source
    // turns it off.
    bool root;
    // Stays 0 when no number was given.
    unsigned long window;
  } cases[] = {
      {{}, nullptr, Mode::OwnWindow, false, 0},
      {{"--root"}, nullptr, Mode::HostWindow, true, 0},
      {{"-root"}, nullptr, Mode::HostWindow, true, 0},
      {{"--window-id", "0x1a"}, nullptr, Mode::HostWindow, false, 26},
      {{"-window-id", "42"}, nullptr, Mode::HostWindow, false, 42},
      {{"--window-id", "0X1F"}, nullptr, Mode::HostWindow, false, 31},
      {{"--window-id", "4294967295"}, nullptr, Mode::HostWindow, false, 4294967295ul},
      {{"--root", "--window-id", "7"}, nullptr, Mode::HostWindow, false, 7},
      {{"--root"}, "0x2a", Mode::HostWindow, false, 42},
      {{"--window-id", "5"}, "17", Mode::HostWindow, false, 17},
      {{}, "0x00c00007", Mode::HostWindow, false, 0xc00007},
      {{"--root"}, "", Mode::HostWindow, true, 0},  // set but empty: not a window
      {{"--chime", "b.wav"}, "", Mode::OwnWindow, false, 0},
      {{"--saver"}, nullptr, Mode::Saver, false, 0},
      {{"-saver", "--chime", "b.wav"}, nullptr, Mode::Saver, false, 0},
      // Asked for by name, the saver is no guest of a leftover host variable.
      {{"--saver"}, "0x2a", Mode::Saver, false, 0},
      {{"--saver"}, "zz", Mode::Saver, false, 0},
      // So is the watcher, which starts that saver.
      {{"--idle", "2"}, nullptr, Mode::Idle, false, 0},
      {{"-idle", "300", "--chime", "b.wav"}, "0x2a", Mode::Idle, false, 0},
  };
  for (const auto& c : cases) {
    const desktop::x11::Options options = desktop::x11::ParseOptions(c.args, c.env);
    EXPECT_EQ(options.mode, c.mode) << Join(c.args, c.env);
    EXPECT_EQ(options.root, c.root) << Join(c.args, c.env);
    EXPECT_EQ(options.window, c.window) << Join(c.args, c.env);
  }
}

TEST(HackOptions, ChimeVersionAndHelp) {
  const struct {
    std::vector<std::string> args;
    Mode mode;
    bool root;
    const char* chime;
    bool version, help;
  } cases[] = {
      {{"--root", "--chime", "/srv/bell.wav"},
       Mode::HostWindow,
       true,
       "/srv/bell.wav",
       false,
       false},
      {{"-chime", "a b.wav"}, Mode::OwnWindow, false, "a b.wav", false, false},
      {{"--version"}, Mode::OwnWindow, false, "", true, false},
      {{"-help"}, Mode::OwnWindow, false, "", false, true},
      {{}, Mode::OwnWindow, false, "", false, false},
  };
  for (const auto& c : cases) {
    const desktop::x11::Options options = desktop::x11::ParseOptions(c.args, nullptr);
    EXPECT_EQ(options.mode, c.mode) << Join(c.args, nullptr);
    EXPECT_EQ(options.root, c.root) << Join(c.args, nullptr);
    EXPECT_EQ(options.chime, c.chime) << Join(c.args, nullptr);
    EXPECT_EQ(options.version, c.version) << Join(c.args, nullptr);
    EXPECT_EQ(options.help, c.help) << Join(c.args, nullptr);
  }
}

// A leading zero does not mean octal: "0300" is 300. If the option is repeated, the last one
// counts. The upper limit comes from milliseconds in 32 bits: 4294967 seconds are 4294967000 ms,
// below 4294967296, and one second more would be too many.
TEST(HackOptions, IdleTakesWholeSecondsAboveZero) {
  const struct {
    std::vector<std::string> args;
    unsigned seconds;
  } cases[] = {
      {{"--idle", "1"}, 1},
      {{"-idle", "300"}, 300},
      {{"--idle", "0300"}, 300},
      {{"--idle", "4294967"}, 4294967},  // its milliseconds still fit 32 bits
      {{"--chime", "a.wav", "--idle", "2"}, 2},
      {{"--idle", "5", "--idle", "7"}, 7},
  };
  for (const auto& c : cases) {
    const auto options = desktop::x11::ParseOptions(c.args, nullptr);
    EXPECT_EQ(options.mode, Mode::Idle) << Join(c.args, nullptr);
    EXPECT_EQ(options.idleSeconds, c.seconds) << Join(c.args, nullptr);
  }
  // Without --idle the value is 0, which the option itself refuses, so the two cannot be confused.
  EXPECT_EQ(desktop::x11::ParseOptions({"--saver"}, nullptr).idleSeconds, 0u);
}

// The message quotes the option as it was typed, with one dash or two, except in the conflict
// messages, which use the long form. A malformed number is reported before a conflict: "--saver
// --window-id x" complains about the x.
TEST(HackOptions, BadInputIsRefusedWithItsReason) {
  const struct {
    std::vector<std::string> args;
    const char* env;
    // Only a part of the message, so rows may give just the words that matter.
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
      {{"--idle"}, nullptr, "--idle needs a value"},
      {{"-idle"}, nullptr, "-idle needs a value"},
      {{"--idle", "0"}, nullptr, "--idle \"0\" is no whole number of seconds from 1 to 4294967"},
      {{"--idle", "000"}, nullptr, "no whole number"},
      {{"--idle", "-5"}, nullptr, "no whole number"},
      {{"--idle", "+5"}, nullptr, "no whole number"},
      {{"--idle", "1.5"}, nullptr, "no whole number"},
      {{"--idle", "2s"}, nullptr, "no whole number"},
      {{"--idle", " 2"}, nullptr, "no whole number"},
      {{"--idle", ""}, nullptr, "no whole number"},
      {{"--idle", "0x10"}, nullptr, "no whole number"},
      {{"--idle", "4294968"}, nullptr, "no whole number"},
      {{"--idle", "99999999999999999999999"}, nullptr, "no whole number"},
      {{"--idle", "2", "--saver"}, nullptr, "--idle cannot be used with --saver"},
      {{"-saver", "-idle", "2"}, nullptr, "--idle cannot be used with --saver"},
      {{"--idle", "2", "--root"}, nullptr, "--idle cannot be used with --root"},
      {{"--window-id", "5", "--idle", "2"}, "0x2a", "--idle cannot be used with --window-id"},
  };
  for (const auto& c : cases) {
    try {
      desktop::x11::ParseOptions(c.args, c.env);
      // Reached only if ParseOptions returned instead of throwing.
      ADD_FAILURE() << Join(c.args, c.env) << " was accepted";
    } catch (const desktop::x11::BadArguments& bad) {
      EXPECT_NE(std::string(bad.what()).find(c.reason), std::string::npos)
          << Join(c.args, c.env) << ": " << bad.what();
      EXPECT_EQ(std::string(bad.what()).find('\n'), std::string::npos) << "one line";
    }
  }
}

TEST(HackOptions, CommandTextIsTheWindowsSaversInTheSaversOwnRun) {
  const struct {
    Mode mode;
    std::vector<std::string> args;
    const char* text;
  } cases[] = {
      {Mode::Saver, {"--saver"}, "/s"},
      {Mode::Saver, {"--chime", "/srv/a.wav", "-saver"}, "/s"},
      {Mode::HostWindow, {"--root", "--chime", "a.wav"}, "--root --chime a.wav"},
      {Mode::OwnWindow, {"--chime", "a.wav"}, "--chime a.wav"},
      {Mode::OwnWindow, {}, ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(desktop::x11::CommandText(c.mode, c.args), c.text) << Join(c.args, nullptr);
  }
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
  EXPECT_EQ(x, 101) << "the latest motion is told from the reading after it";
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
  EXPECT_EQ(y, 99) << "its press may still come: counted from the next reading";
  track.Read(x, y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 100);

  // The catch-up that comes just before a click, of the click's own server
  // time (an enter and a motion), is the click's; a motion of another time is not.
  track.Moved(1500, 200, at(910), 5000);
  track.Moved(1501, 200, at(910), 5000);
  track.Clicked(1501, 200, 5000);
  EXPECT_EQ(track.X(), 100) << "the click's catch-up";
  EXPECT_EQ(track.Y(), 100);
  track.Moved(1502, 200, at(920), 5010);
  track.Clicked(1502, 200, 5020);
  EXPECT_EQ(track.X(), 101) << "a move before the click";

  // Under load the server writes the catch-up and the press apart, and the
  // watchdog may read between them: the catch-up is not told before the
  // reading after it, by which time its press has taken it back.
  track.Read(x, y);
  EXPECT_EQ(x, 100) << "the move before the click, told at the next reading";
  track.Read(x, y);
  EXPECT_EQ(x, 101);
  track.Moved(700, 500, at(930), 6000);  // the enter and the motion
  track.Moved(700, 500, at(930), 6000);
  track.Read(x, y);
  EXPECT_EQ(x, 101) << "read between the catch-up and its press";
  EXPECT_EQ(y, 100);
  track.Clicked(700, 500, 6000);
  track.Read(x, y);
  EXPECT_EQ(x, 101) << "the press came after the reading";
  EXPECT_EQ(y, 100);
  // With no press the move is told at the next reading, and nothing of it
  // twice; a motion of the same time after a reading waits for the next.
  track.Moved(701, 500, at(940), 6010);
  track.Read(x, y);
  EXPECT_EQ(x, 101);
  track.Moved(702, 500, at(940), 6010);
  track.Read(x, y);
  EXPECT_EQ(x, 101);
  track.Read(x, y);
  EXPECT_EQ(x, 103);
  track.Read(x, y);
  EXPECT_EQ(x, 103);
  // A press of that time after its motion was told is no catch-up: taking the
  // motion back then would be a move of its own.
  track.Clicked(702, 500, 6010);
  track.Read(x, y);
  EXPECT_EQ(x, 103) << "a told motion taken back";

  // The press stamped a millisecond after its catch-up, read with it.
  track.Moved(300, 100, at(950), 7000);        // the enter
  track.Moved(300, 100, at(950), 7000, true);  // the motion, the press next
  track.Clicked(300, 100, 7001);
  track.Read(x, y);
  track.Read(x, y);
  EXPECT_EQ(x, 103) << "the catch-up read with its press";
  EXPECT_EQ(y, 100);
  track.Moved(301, 100, at(960), 7010);  // read alone: a move before a click
  track.Clicked(301, 100, 7011);
  track.Read(x, y);
  track.Read(x, y);
  EXPECT_EQ(x, 104);
}

// The watchdog's first tick may come before the window is mapped: XWayland
// then gives the position it last knew (its screen's centre on a new server,
// or where the last saver saw it), and the window's own reading at its map
// gives where the compositor has the pointer. That jump is no move; a real
// one-pixel move after the first moments still is.
TEST(PointerTrack, AReadingBeforeTheMapIsNoBaseForAJump) {
  using desktop::x11::PointerTrack;
  const PointerTrack::Clock::time_point t0{};
  const auto at = [&](int ms) { return t0 + std::chrono::milliseconds(ms); };
  const struct {
    int staleX, staleY;  // before the map
    int realX, realY;    // the window's reading at the map
  } cases[] = {
      {1152, 384, 1792, 384},  // a new server's centre; the pointer on the second output
      {1793, 384, 1792, 384},  // the last saver's one-pixel move, the pointer put back since
      {640, 360, 640, 360},    // the server knew
  };
  for (const auto& c : cases) {
    PointerTrack track;
    int x = 0, y = 0;
    track.Start(c.staleX, c.staleY, at(0));  // the watchdog's first tick
    track.Read(x, y);
    track.Start(c.realX, c.realY, at(400));  // the map: settling until 400 ms
    track.Moved(c.realX, c.realY, at(10));   // its entry
    track.Read(x, y);
    EXPECT_EQ(x, c.staleX) << "from " << c.staleX << " to " << c.realX;
    EXPECT_EQ(y, c.staleY);
    track.Moved(c.realX, c.realY + 1, at(700));  // one pixel down
    track.Read(x, y);
    track.Read(x, y);
    EXPECT_EQ(x, c.staleX) << "from " << c.staleX << " to " << c.realX;
    EXPECT_EQ(y, c.staleY + 1) << "a real move counts";
  }
}

// Which device changes resettle the pointer: only a pointer that comes (the
// jump to its place follows), never a keyboard (a wtype key under sway came
// with one), a floating device or a pointer that goes.
TEST(PointerTrack, APointerDeviceThatComesMovesThePointer) {
  using desktop::x11::MovesThePointer;
  const struct {
    int use;
    int flags;
    bool moves;
  } cases[] = {
      {XISlavePointer, XIDeviceEnabled, true},  // XWayland's, once the seat has a pointer
      {XISlavePointer, XISlaveAttached, true},
      {XISlavePointer, XISlaveAdded | XIDeviceEnabled, true},
      {XIMasterPointer, XIMasterAdded, true},
      {XIFloatingSlave, XISlaveAdded, false},  // added, not yet a pointer of the core's
      {XISlavePointer, XISlaveRemoved, false},
      {XISlavePointer, XIDeviceDisabled, false},
      {XISlavePointer, XISlaveDetached, false},
      {XISlavePointer, 0, false},  // listed, unchanged
      {XISlaveKeyboard, XIDeviceEnabled, false},
      {XISlaveKeyboard, XISlaveAdded | XISlaveAttached, false},
      {XIMasterKeyboard, XIMasterAdded, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MovesThePointer(c.use, c.flags), c.moves) << "use " << c.use << ", flags " << c.flags;
  }
}

// The focus the watchdog is told of: each case is a story of the window's
// focus events, with what GetActiveWindow would say and whether a FocusOut
// is taken back.
TEST(FocusTrack, SettlesBeforeAFlipCounts) {
  using desktop::x11::FocusTrack;
  // Want, Take, SettleUntil, In and Out act on the tracker; Held and NotHeld only ask it.
  enum Step { Want, Take, SettleUntil, In, Out, Held, NotHeld };
  struct Event {
    Step step;
    // Take and SettleUntil pass only settledMs to the tracker; for them this merely places the
    // step in the story.
    int ms;               // when it happens
    int settledMs = 0;    // for Take and SettleUntil
    bool result = false;  // Take: the first take; In and Out: taken back
  };
  // Limits exclude their end. Asked for at 0, the focus is held at 1999 and gone at 2000, and
  // asking again at 1500 does not prolong that. Once taken with a settling time up to 350, a loss
  // at 349 is taken back and one at 350 counts. If no FocusIn ever came, the hold simply runs out
  // with the settling time, as at 310 in the fourth story.
  const struct {
    const char* name;
    std::vector<Event> events;
  } cases[] = {
      {"never asked for: only the events count",
       {{In, 10}, {Held, 10}, {Out, 20}, {NotHeld, 20}, {NotHeld, 0}}},
      {"asked for and not yet mapped: held for the map wait, lost or not",
       {{Want, 0}, {Out, 100}, {Held, 1999}, {NotHeld, 2000}, {Want, 1500}, {NotHeld, 2000}}},
      {"a flip in the first moments is taken back; one after them counts",
       {{Want, 0},
        {Take, 50, 350, true},
        {In, 60},
        {Out, 100, 0, true},
        {Held, 100},
        {In, 110},
        {Out, 349, 0, true},
        {Out, 350},
        {NotHeld, 350}}},
      {"the first take ends the map wait early; a later one changes nothing",
       {{Want, 0}, {Take, 10, 310, true}, {Take, 300, 900}, {Held, 309}, {NotHeld, 310}}},
      {"a declared settling extends the first moments and never shortens them",
       {{Want, 0},
        {Take, 0, 300, true},
        {SettleUntil, 250, 500},
        {Out, 450, 0, true},
        {SettleUntil, 460, 200},
        {Out, 499, 0, true},
        {Out, 500},
        {NotHeld, 500}}},
      {"focus held after the moments stays held until a FocusOut",
       {{Want, 0},
        {Take, 0, 300, true},
        {In, 5},
        {Held, 100000},
        {Out, 100001},
        {NotHeld, 100001}}},
  };
  const FocusTrack::Clock::time_point t0{};
  const auto at = [&](int ms) { return t0 + std::chrono::milliseconds(ms); };
  for (const auto& c : cases) {
    // A new tracker for each story, since a take or a wish would carry over into the next.
    FocusTrack focus;
    for (std::size_t i = 0; i < c.events.size(); ++i) {
      const Event& e = c.events[i];
      // Steps are numbered from 1 in messages, in the order of the table.
      const std::string where = std::string(c.name) + ", step " + std::to_string(i + 1);
      switch (e.step) {
        case Want:
          focus.Want(at(e.ms));
          break;
        case Take:
          EXPECT_EQ(focus.Took(at(e.settledMs)), e.result) << where;
          break;
        case SettleUntil:
          focus.SettleUntil(at(e.settledMs));
          break;
        case In:
        case Out:
          // The result says whether a loss was taken back; for a FocusIn the stories expect false
          // throughout.
          EXPECT_EQ(focus.Changed(e.step == In, at(e.ms)), e.result) << where;
          break;
        case Held:
        case NotHeld:
          EXPECT_EQ(focus.Held(at(e.ms)), e.step == Held) << where;
          break;
      }
    }
  }
}

// Letters of either case give the capital's code, and digits, space and a few control keys keep
// their plain codes. Others become 0x100 plus the low byte of the keysym: F1 is 0xFFBE and gives
// 0x1BE. The added bit keeps them apart from the plain codes and makes zero impossible, which
// matters because a key code of 0 is how a consumed key shows.
TEST(KeyCodes, PlainKeysAsWindowsCodesThemAnyOtherNeverZero) {
  const struct {
    unsigned long keysym;
    std::int16_t code;
  } cases[] = {
      {XK_a, 'A'},
      {XK_z, 'Z'},
      {XK_A, 'A'},
      {XK_Z, 'Z'},
      {XK_0, '0'},
      {XK_9, '9'},
      {XK_space, 0x20},
      {XK_Escape, 0x1B},
      {XK_Return, 0x0D},
      {XK_Tab, 0x09},
      {XK_BackSpace, 0x08},
      // Just outside the plain ranges: no letter or digit code.
      {XK_at, 0x140},
      {XK_bracketleft, 0x15B},
      {XK_grave, 0x160},
      {XK_braceleft, 0x17B},
      {XK_slash, 0x12F},
      {XK_colon, 0x13A},
      {XK_F1, 0x1BE},
      {XK_Shift_L, 0x1E1},
      {XK_Alt_L, 0x1E9},
      {XK_KP_Enter, 0x18D},
      {XK_Left, 0x151},
      {0, 0x100},  // NoSymbol: a key without a symbol still ends the saver
      {XK_adiaeresis, 0x1E4},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(desktop::x11::VirtualKey(c.keysym), c.code) << "keysym 0x" << std::hex << c.keysym;
  }
}

// The bits cannot be copied across: Control is 4 in the X state but 2 in the result, and Mod1 is 8
// but becomes 4. Shift, Control and Mod1 together are 13 and give 7. The lock, Super and button
// bits must drop out, or Caps Lock would look like a held key.
TEST(KeyCodes, ShiftStateCountsShiftCtrlAndAltOnly) {
  // The core protocol's modifier bits (X.h, whose None the test framework
  // cannot meet).
  enum : unsigned {
    ShiftMask = 1 << 0,
    LockMask = 1 << 1,
    ControlMask = 1 << 2,
    Mod1Mask = 1 << 3,
    Mod2Mask = 1 << 4,
    Mod4Mask = 1 << 6,
    Button1Mask = 1 << 8,
  };
  const struct {
    unsigned state;
    std::int16_t shift;
  } cases[] = {
      {0, 0},
      {ShiftMask, 1},
      {ControlMask, 2},
      {Mod1Mask, 4},
      {ShiftMask | ControlMask | Mod1Mask, 7},
      {LockMask | Mod2Mask | Mod4Mask | Button1Mask, 0},  // Caps and Num Lock, Super, a button
      {ShiftMask | LockMask | Mod2Mask, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(desktop::x11::ShiftState(c.state), c.shift) << "state 0x" << std::hex << c.state;
  }
}

TEST(Placement, PrimaryIsTheFlaggedMonitorOrTheScreen) {
  using desktop::Monitor;
  using desktop::ScreenRect;
  // Spans both monitors, so falling back to it differs visibly from picking either of them.
  const ScreenRect screen{0, 0, 3200, 1080};
  const ScreenRect left{0, 0, 1920, 1080}, right{1920, 0, 3200, 1024};
  const struct {
    const char* name;
    std::vector<Monitor> monitors;
    ScreenRect primary;
  } cases[] = {
      {"none listed", {}, screen},
      {"the flagged one, wherever it is listed", {{left, false}, {right, true}}, right},
      {"none flagged", {{left, false}, {right, false}}, screen},
  };
  for (const auto& c : cases) {
    // With no flagged monitor the whole screen is the answer, not the first monitor in the list.
    EXPECT_EQ(desktop::x11::PrimaryOf(c.monitors, screen), c.primary) << c.name;
  }
}

// The right and bottom edges lie just outside a rectangle. A window starting at x 1380 therefore
// only touches a primary that ends at 1380 and misses it, while one starting at 1379 shares a
// column of pixels. An empty window covers no pixel and so misses even from within the corner.
TEST(Placement, AWindowMissesThePrimaryOnlyWithNoPixelOnIt) {
  const desktop::ScreenRect primary{100, 50, 1380, 770};
  const struct {
    const char* name;
    desktop::ScreenRect window;
    bool misses;
  } cases[] = {
      {"on it", primary, false},
      {"larger, over it", {0, 0, 3000, 2000}, false},
      {"right of it, touching", {1380, 50, 2660, 770}, true},
      {"one pixel onto it from the right", {1379, 50, 2659, 770}, false},
      {"left of it, touching", {-1180, 50, 100, 770}, true},
      {"one pixel onto it from the left", {-1179, 50, 101, 770}, false},
      {"below it, touching", {100, 770, 1380, 1490}, true},
      {"above it, touching", {100, -670, 1380, 50}, true},
      {"one pixel onto it from above", {100, -669, 1380, 51}, false},
      {"diagonally off a corner", {1380, 770, 2000, 1200}, true},
      {"no size, at its corner", {100, 50, 100, 50}, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(desktop::x11::Misses(c.window, primary), c.misses) << c.name;
  }
}

// The name must stand at the start of its line and match in full, so "*dpi" and "XTerm*Xft.dpi" do
// not count. Fractions are rounded, 96.6 to 97, and blanks after the number are allowed. Text that
// is no number, has letters after it, or is zero, negative or absurdly large gives 96, as does a
// null pointer.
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
  // In twips, 1440 to the inch: at 96 dpi the panel is 5055 * 96 / 1440 = 337 pixels wide and 169
  // high, and at 192 dpi twice that.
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
      // Compared exactly: a panel that fits keeps its dpi untouched, and no margin is demanded of
      // it, as the 337 by 169 window shows.
      EXPECT_EQ(fit, c.dpi) << name;
      continue;
    }
    EXPECT_LT(fit, c.dpi) << name;
    // Width and height use the same reduced dpi, which is what keeps the proportions.
    const double w = kPanelW * fit / 1440, h = kPanelH * fit / 1440;
    const int m = desktop::x11::kFitMargin;
    // Once scaled, the panel must leave the margin free on both sides. The tiny allowance absorbs
    // floating-point rounding.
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
