// The running saver ends on real input: any key at once, a pointer move or
// another window taking activation at the next poll; buttons and the wheel
// leave it running.
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "RunningSaver.h"

namespace e2e {
namespace {

using std::chrono::seconds;

struct KeyCase {
  const char* name;
  const char* keysym;
};

void PrintTo(const KeyCase& c, std::ostream* out) { *out << c.name; }

// Alt and F10 reach a window as system keys rather than plain key-downs.
const KeyCase kKeys[] = {
    {"Letter", "a"},  {"Escape", "Escape"}, {"Space", "space"},   {"Arrow", "Left"},
    {"Alt", "Alt_L"}, {"F10", "F10"},       {"Shift", "Shift_L"},
};

class KeyPress : public RunningSaver, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyPress, EndsTheSaverAtOnce) {
  ASSERT_TRUE(Start(kWidth / 5, kHeight / 5));
  Env().X().Key(GetParam().keysym);
  const auto took = TimeToEnd(kEndWithin);
  ASSERT_TRUE(took.has_value()) << "still running after " << GetParam().keysym;
  RecordFigure("end after a key press", *took);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyPress, ::testing::ValuesIn(kKeys),
                         [](const auto& info) { return std::string(info.param.name); });

struct MoveCase {
  const char* name;
  int startX, startY;  // where the pointer rests while the saver starts
  bool absolute;       // move to (x, y) rather than by (x, y)
  int x, y;
};

void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

const MoveCase kMoves[] = {
    {"OnePixelRight", 256, 144, false, 1, 0},        {"OnePixelUp", 256, 144, false, 0, -1},
    {"OnePixelLeftOffTheEdge", 0, 500, false, 0, 1},  // x 0 alone still counts as recorded
    {"IntoTheTopLeftCorner", 256, 144, true, 0, 0},  {"FarAway", 256, 144, true, 1279, 719},
};

class PointerMove : public RunningSaver, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PointerMove, EndsTheSaverAtTheNextPoll) {
  const MoveCase& c = GetParam();
  ASSERT_TRUE(Start(c.startX, c.startY, {}, nullptr, kRecordTicks));
  if (c.absolute) {
    Env().X().MoveTo(c.x, c.y);
  } else {
    Env().X().MoveBy(c.x, c.y);
  }
  const auto took = TimeToEnd(kEndWithin);
  ASSERT_TRUE(took.has_value()) << "still running after the move";
  RecordFigure("end after a pointer move", *took);
}

INSTANTIATE_TEST_SUITE_P(Moves, PointerMove, ::testing::ValuesIn(kMoves),
                         [](const auto& info) { return std::string(info.param.name); });

struct ButtonCase {
  const char* name;
  int button;
};

void PrintTo(const ButtonCase& c, std::ostream* out) { *out << c.name; }

const ButtonCase kButtons[] = {
    {"LeftClick", 1}, {"MiddleClick", 2}, {"RightClick", 3}, {"WheelUp", 4}, {"WheelDown", 5},
};

class StillPointer : public RunningSaver, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(StillPointer, ButtonOrWheelLeavesTheSaverRunning) {
  ASSERT_TRUE(Start(kWidth / 5, kHeight / 5));
  for (int i = 0; i < 3; ++i) Env().X().Click(GetParam().button);
  EXPECT_FALSE(Saver().WaitEnded(kStaysFor).has_value()) << "ended on button " << GetParam().button;
  // Still alive to the watchdog: a move ends it, so it was not merely hung.
  Env().X().MoveBy(1, 0);
  EXPECT_TRUE(TimeToEnd(kEndWithin).has_value());
}

INSTANTIATE_TEST_SUITE_P(Buttons, StillPointer, ::testing::ValuesIn(kButtons),
                         [](const auto& info) { return std::string(info.param.name); });

class Activation : public RunningSaver {};

TEST_F(Activation, AnotherWindowTakingActivationEndsTheSaver) {
  ASSERT_TRUE(Start(kWidth / 5, kHeight / 5));
  WineRun other = Env().Launch(Env().Helper("activator"), "");
  ASSERT_TRUE(WaitUntil(
      [&] { return other.Output().find("active=") != std::string::npos || other.Ended(); },
      seconds(20)));
  const auto took = TimeToEnd(kEndWithin);
  ASSERT_TRUE(took.has_value()) << "still running beside another active window (" << other.Output()
                                << ")";
  RecordFigure("end after another window took activation", *took);
  other.Kill();
}

class CornerPointer : public RunningSaver {};

// A pointer parked in the top-left corner is recorded like any position, so
// the first move away from it ends the saver.
TEST_F(CornerPointer, FirstMoveOffTheCornerEnds) {
  ASSERT_TRUE(Start(0, 0, {}, nullptr, kRecordTicks));
  Env().X().MoveTo(1, 0);
  const auto took = TimeToEnd(kEndWithin);
  ASSERT_TRUE(took.has_value()) << "still running after the pointer left (0, 0)";
  RecordFigure("end after a move off the corner", *took);
}

}  // namespace
}  // namespace e2e
