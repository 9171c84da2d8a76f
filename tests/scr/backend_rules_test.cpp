// The Win32 backend's text and pixel rules, checked natively.
#include <gtest/gtest.h>

#include <ios>
#include <string>

#include "desktop/win32/CommandText.h"
#include "desktop/win32/Geometry.h"

namespace {

using desktop::PixelsToTwips;
using desktop::TwipsToPixels;
using desktop::win32::ArgumentsOf;
using desktop::win32::DirFinds;
using desktop::win32::FolderOf;
using desktop::win32::LampPixels;

// Pins the backend's pure rules with tables of inputs and expected results: splitting a command
// line, taking a path's folder, matching file attributes, and converting between twips and pixels.
// Each table is walked with a non-fatal check that names the failing row, so one wrong row does
// not hide the others.
TEST(ArgumentsOf, DropsTheProgramTokenAndOneBlank) {
  const struct {
    const char* commandLine;
    const char* arguments;
  } cases[] = {
      {"x.scr /s", "/s"},
      {"\"x.scr\" /s", "/s"},
      {"\"x.scr\"  /s", " /s"},  // only one blank goes
      {"x.scr\t/s", "/s"},
      {"x.scr \t/s", "\t/s"},
      {"\"C:\\Program Files\\x.scr\" /c:1234", "/c:1234"},
      {"C:\\Saver\\x.scr /p 5678", "/p 5678"},
      {"x.scr", ""},
      {"\"x.scr\"", ""},
      {"x.scr ", ""},
      {"\"x.scr\"/s", "/s"},                   // nothing to skip after the closing quote
      {"\"x.scr /s", ""},                      // unclosed quote: all of it is the name
      {"x.scr /s  \"a b\" ", "/s  \"a b\" "},  // the rest verbatim
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ArgumentsOf(c.commandLine), c.arguments) << "command line [" << c.commandLine << "]";
  }
}

// A drive root needs its backslash because "C:" alone means the current folder of that drive. A
// bare file name has no folder and gives an empty text.
TEST(FolderOf, KeepsTheBackslashOnlyAtADriveRoot) {
  const struct {
    const char* path;
    const char* folder;
  } cases[] = {
      {"C:\\Windows\\System32\\x.scr", "C:\\Windows\\System32"},
      {"C:\\x.scr", "C:\\"},
      {"D:\\Saver\\x.scr", "D:\\Saver"},
      {"\\\\server\\share\\x.scr", "\\\\server\\share"},
      {"x.scr", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
}

// Each hidden, system or directory bit of the entry must also be in the mask; the read-only and
// archive bits do not matter. With hidden and system set and only hidden asked for, the system bit
// is left over and the entry is not found.
TEST(DirFinds, SpecialEntriesOnlyWhenTheMaskAsksForThem) {
  constexpr unsigned readOnly = 0x1, hidden = 0x2, system = 0x4, directory = 0x10, archive = 0x20,
                     normal = 0x80;
  const struct {
    unsigned attributes;
    unsigned mask;
    bool found;
  } cases[] = {
      {archive, 0, true},
      {normal, 0, true},
      {readOnly | archive, 0, true},
      {hidden | archive, 0, false},
      {system, 0, false},
      {directory, 0, false},
      {hidden, hidden, true},
      {hidden | system, hidden, false},
      {hidden | system, hidden | system, true},
      {directory, directory, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DirFinds(c.attributes, c.mask), c.found)
        << "attributes 0x" << std::hex << c.attributes << " mask 0x" << c.mask;
  }
}

// An inch is 1440 twips, so pixels are twips * dpi / 1440, rounded by the floor of the value plus
// one half. At 96 dpi, -7.5 twips are -0.5 pixels and give 0, while -8 are about -0.53 and give
// -1.
TEST(TwipsToPixels, RoundsHalfAPixelUp) {
  const struct {
    double twips;
    int dpi;
    int pixels;
  } cases[] = {
      {11872.5, 96, 792},  // 791.5: a centred frame on a 1920-pixel screen
      {6832.5, 96, 456},   // 455.5
      {7072.5, 96, 472},   // 471.5: 1280 pixels
      {7.5, 96, 1},        // half a pixel
      {7.4, 96, 0},         {0, 96, 0},    {-7.5, 96, 0},  // half up, not away from zero
      {-8, 96, -1},         {825, 96, 55}, {840, 144, 84}, {11872.5, 120, 989},  // 989.375
      {11872.5, 192, 1583},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TwipsToPixels(c.twips, c.dpi), c.pixels) << c.twips << " twips at " << c.dpi;
  }
}

// The lamp is 55 pixels at 96 dpi and grows in proportion, with halves rounded up: 144 dpi gives
// 82.5 and so 83, and 168 dpi gives 96.25 and so 96.
TEST(LampPixels, ScalesTheLampWithTheDpi) {
  const struct {
    int dpi;
    int pixels;
  } cases[] = {{96, 55}, {120, 69}, {144, 83}, {168, 96}, {192, 110}, {288, 165}};
  for (const auto& c : cases) EXPECT_EQ(LampPixels(c.dpi), c.pixels) << c.dpi << " dpi";
}

// The factor is 1440 / dpi: 15 twips to a pixel at 96 dpi, 12 at 120 and 7.5 at 192.
TEST(PixelsToTwips, InverseOfTheScreenSize) {
  EXPECT_DOUBLE_EQ(PixelsToTwips(1920, 96), 28800);
  EXPECT_DOUBLE_EQ(PixelsToTwips(1080, 96), 16200);
  EXPECT_DOUBLE_EQ(PixelsToTwips(1280, 192), 9600);
  EXPECT_DOUBLE_EQ(PixelsToTwips(1, 120), 12);
}

}  // namespace
