// A desk of several monitors: the form stays on the primary, every other
// monitor gets one cover, the covers follow the form's stacking and the
// desk's changes, and a failure leaves the saver running on the primary.
#include <gtest/gtest.h>

#include <cstddef>
#include <initializer_list>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "tests/unit/SaverFixture.h"

namespace desktop {
// googletest finds PrintTo by argument-dependent lookup, so this overload has to stay in
// ScreenRect's own namespace. A failed comparison of cover lists then prints coordinates such as
// (1920,0)-(3200,1024) instead of raw bytes.
void PrintTo(const ScreenRect& r, std::ostream* out) {
  *out << "(" << r.left << "," << r.top << ")-(" << r.right << "," << r.bottom << ")";
}
}  // namespace desktop

namespace {

using desktop::ScreenRect;
using fake::Monitor;
using testing_support::SaverTest;

// Each entry is a rectangle in desk pixels, a DPI and the primary flag. The primary starts at the
// origin, so a monitor to its left has negative x, here -1280 to 0.
const Monitor kPrimary{{0, 0, 1920, 1080}, 96, true};
const Monitor kRight{{1920, 0, 3200, 1024}, 96, false};
const Monitor kLeft{{-1280, 0, 0, 1024}, 96, false};

// StartOn sets the desk before Start, because the covers are already made during start-up.
struct Monitors : SaverTest {
  app::Form1& StartOn(const std::vector<Monitor>& monitors) {
    desktop.SetMonitors(monitors);
    desktop.cursor = {200, 200};
    return Start("/s");
  }
  // Still running after a second of ticks, and a key ends it.
  void ExpectRunsThenEndsOnAKey() {
    // One second spans two 500 ms refreshes, and the key then gets 10 ms to take effect. The saver
    // has ended when this returns, so a test calls it as its last step.
    desktop.Advance(1000);
    EXPECT_FALSE(desktop.ended());
    EXPECT_EQ(desktop.activeWindow, fake::ScriptedDesktop::kWindow);
    EXPECT_EQ(desktop.escapedFailures(), 0);
    desktop.PressKey('A');
    desktop.Advance(10);
    EXPECT_TRUE(desktop.ended());
  }
};

// The covers are compared as a whole vector, so their order matters as well as their rectangles.
struct LayoutCase {
  const char* name;
  std::vector<Monitor> monitors;
  std::vector<ScreenRect> covers;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

class Layout : public Monitors, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(Layout, CoversEveryOtherMonitorExactlyAndCentresThePanelOnThePrimary) {
  const LayoutCase& c = GetParam();
  app::Form1& form = StartOn(c.monitors);
  EXPECT_EQ(desktop.LiveCoverRects(), c.covers);
  // coversMade keeps destroyed covers too, so equal counts show that start-up made none only to
  // throw it away.
  EXPECT_EQ(desktop.coversMade().size(), c.covers.size()) << "made once";

  // The panel follows the primary's size and DPI alone.
  const double width = desktop.screenWidth * 1440.0 / desktop.dpi;
  // Pixels become twips, 1440 to the inch: 1080 pixels at 96 DPI give 16200, and so do 2160 at 192
  // DPI.
  const double height = desktop.screenHeight * 1440.0 / desktop.dpi;
  EXPECT_DOUBLE_EQ(form.Frame1.Left(), width / 2 - form.Frame1.Width / 2);
  EXPECT_DOUBLE_EQ(form.Frame1.Top(), height / 2 - form.Frame1.Height / 2);

  for (const fake::Cover& cover : desktop.coversMade()) {
    EXPECT_TRUE(cover.shown);
    EXPECT_FALSE(cover.activatedEver);
  }
  ExpectRunsThenEndsOnAKey();
}

// The expected covers are the other monitors' exact rectangles. In ThreeSizesOffsetWithGaps the 20
// pixel strips beside the primary, -20 to 0 and 1280 to 1300, belong to no monitor and stay
// uncovered. A single unflagged monitor counts as the primary and gets no cover.
INSTANTIATE_TEST_SUITE_P(
    Desks, Layout,
    ::testing::Values(
        LayoutCase{"OneMonitor", {kPrimary}, {}},
        LayoutCase{"Right", {kPrimary, kRight}, {kRight.rect}},
        LayoutCase{"Left", {kLeft, kPrimary}, {kLeft.rect}},
        LayoutCase{"Above", {kPrimary, {{0, -1080, 1920, 0}, 96, false}}, {{0, -1080, 1920, 0}}},
        LayoutCase{"ThreeSizesOffsetWithGaps",
                   {{{-800, 300, -20, 900}, 96, false},
                    {{0, 0, 1280, 720}, 96, true},
                    {{1300, 150, 2324, 918}, 96, false}},
                   {{-800, 300, -20, 900}, {1300, 150, 2324, 918}}},
        LayoutCase{"HighDpiPrimary",
                   {{{0, 0, 3840, 2160}, 192, true}, {{3840, 0, 5120, 1024}, 96, false}},
                   {{3840, 0, 5120, 1024}}},
        LayoutCase{"HighDpiOther",
                   {{{0, 0, 1920, 1080}, 96, true}, {{-3840, -500, 0, 1660}, 192, false}},
                   {{-3840, -500, 0, 1660}}},
        // A mirror's cover would hide the panel.
        LayoutCase{"MirrorOfThePrimary", {kPrimary, {kPrimary.rect, 96, false}}, {}},
        LayoutCase{"NoPrimaryListed", {{kRight.rect, 96, false}}, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(Monitors, OnlyTheRunningSaverCoversTheDesk) {
  // Each argument gets a desktop of its own, so covers from one start cannot be counted for the
  // next. The second monitor matters: with the primary alone, the list would be empty in any mode.
  for (const char* arguments : {"/c", "/p 1234", "/x"}) {
    fake::ScriptedDesktop other;
    other.SetMonitors({kPrimary, kRight});
    other.arguments = arguments;
    other.Start<app::Form1>();
    EXPECT_TRUE(other.coversMade().empty()) << arguments;
  }
}

TEST_F(Monitors, AClickOnACoverLeavesTheFormActive) {
  StartOn({kPrimary, kRight});
  desktop.cursor = {2500, 500};  // resting on the right monitor before the first tick
  desktop.Advance(500);
  // The final check below also shows that the click itself does not end the saver: it must still
  // run for a second and then end on the key.
  desktop.ClickCover(desktop.coversMade().at(0).handle);
  EXPECT_FALSE(desktop.coversMade().at(0).activatedEver);
  ExpectRunsThenEndsOnAKey();
}

TEST_F(Monitors, CoversAreStackedOnlyWhenAnotherWindowCameAbove) {
  StartOn({kLeft, kPrimary, kRight});
  // Reads the counters afresh at each call, giving the number of times each cover was stacked, in
  // the order the covers were made.
  auto stacks = [&] {
    std::vector<int> counts;
    for (const fake::Cover& cover : desktop.coversMade()) counts.push_back(cover.stacks);
    return counts;
  };
  // Four refreshes pass, and each puts the form on top again, yet the covers must not be restacked
  // for that alone.
  desktop.Advance(2000);
  EXPECT_EQ(stacks(), (std::vector<int>{0, 0})) << "nothing came above them";

  desktop.RaiseWindow();
  desktop.Advance(500);  // one refresh puts the form on top again
  EXPECT_EQ(stacks(), (std::vector<int>{1, 1}));
  const std::vector<desktop::Handle>& z = desktop.zOrder();
  // The four windows are the form, two covers and the stranger. The list runs from top to bottom,
  // so the stranger must be last.
  ASSERT_EQ(z.size(), 4u);
  EXPECT_EQ(z.back(), fake::ScriptedDesktop::kOtherWindow) << "not back above the stranger";

  desktop.Advance(2000);
  EXPECT_EQ(stacks(), (std::vector<int>{1, 1}));
  ExpectRunsThenEndsOnAKey();
}

TEST_F(Monitors, CoversFollowDisplayChanges) {
  StartOn({kPrimary, kRight});
  // Kept to prove identity later: the cover made for the right monitor must be the same window
  // that ends up on the left one.
  const desktop::Handle first = desktop.coversMade().at(0).handle;

  desktop.ChangeDisplay({kLeft, kPrimary, kRight});  // a monitor added
  EXPECT_EQ(desktop.LiveCoverRects(), (std::vector<ScreenRect>{kLeft.rect, kRight.rect}));

  desktop.ChangeDisplay({kPrimary, kLeft});  // one removed, the other moved
  EXPECT_EQ(desktop.LiveCoverRects(), std::vector<ScreenRect>{kLeft.rect});
  EXPECT_FALSE(desktop.coversMade().at(0).destroyed) << "an existing cover is moved, not remade";
  EXPECT_EQ(desktop.coversMade().at(0).handle, first);

  desktop.ChangeDisplay({kPrimary});
  EXPECT_TRUE(desktop.LiveCoverRects().empty());
  desktop.ChangeDisplay({kPrimary, kRight});
  EXPECT_EQ(desktop.LiveCoverRects(), std::vector<ScreenRect>{kRight.rect});
  // Three were made in all: one at start-up, one when the third monitor appeared, and one after
  // the desk had shrunk to the primary and destroyed the rest.
  EXPECT_EQ(desktop.coversMade().size(), 3u);
  ExpectRunsThenEndsOnAKey();
}

// With nth above 0 only that call of the operation fails, counted from the moment of arming, so
// duringChange also decides which calls are counted.
struct FailureCase {
  const char* name;
  const char* operation;
  int nth;            // 0: always
  bool duringChange;  // armed for a display change after start-up
  std::vector<ScreenRect> covers;
};

void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

class CoverFailure : public Monitors, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(CoverFailure, LeavesTheSaverRunningOnThePrimary) {
  const FailureCase& c = GetParam();
  // Has to run before StartOn to hit start-up, or after it so that start-up's own calls are not
  // counted and the failure lands in the display change.
  auto arm = [&] {
    if (c.nth == 0) {
      desktop.Fail(c.operation);
    } else {
      desktop.FailNth(c.operation, c.nth);
    }
  };
  if (!c.duringChange) arm();
  StartOn({kLeft, kPrimary, kRight});
  if (c.duringChange) {
    arm();
    // The left monitor goes and the right one moves down by 56 pixels, so two existing covers meet
    // a desk that needs one.
    desktop.ChangeDisplay({kPrimary, {{1920, 56, 3200, 1080}, 96, false}});
  }
  EXPECT_EQ(desktop.LiveCoverRects(), c.covers);
  ExpectRunsThenEndsOnAKey();
}

// In OneCoverFails the first creation is the left monitor's, so only the right cover is left. In
// ListingFailsOnAChange the covers from start-up must go too, since the new desk is unknown.
INSTANTIATE_TEST_SUITE_P(
    Table, CoverFailure,
    ::testing::Values(FailureCase{"ListingFails", "EnumDisplayMonitors", 0, false, {}},
                      FailureCase{"EveryCoverFails", "CreateWindowExA", 0, false, {}},
                      FailureCase{"OneCoverFails", "CreateWindowExA", 1, false, {kRight.rect}},
                      FailureCase{"ListingFailsOnAChange", "EnumDisplayMonitors", 0, true, {}},
                      // The cover that cannot move goes; the next one takes its place.
                      FailureCase{
                          "MoveFailsOnAChange", "SetWindowPos", 1, true, {{1920, 56, 3200, 1080}}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A server that flags no primary (Xvfb, or after xrandr --noprimary) has the
// first monitor it lists as the primary; a flagged one wins wherever listed.
TEST(MarkPrimary, TheFlaggedOneElseTheFirst) {
  using desktop::Monitor;
  // The three lie side by side without overlap, so no mirror is dropped and the cover count below
  // is simply all but one.
  const ScreenRect a{0, 0, 1024, 768}, b{1024, 0, 2304, 720}, c{2304, 0, 3584, 1024};
  const struct {
    const char* name;
    std::vector<Monitor> monitors;
    int primary;  // index, -1 for none
  } cases[] = {
      {"none listed", {}, -1},
      {"none flagged", {{a, false}, {b, false}}, 0},
      {"second flagged", {{a, false}, {b, true}}, 1},
      {"two flagged: the first of them", {{a, false}, {b, true}, {c, true}}, 1},
  };
  // Copied on purpose: the table is const, while MarkPrimary changes the flags in the list it is
  // given.
  for (auto c : cases) {
    const Monitor* primary = desktop::MarkPrimary(c.monitors);
    // The empty list has to leave the loop here, because size() - 1 further down would wrap round
    // to a huge unsigned number.
    if (c.primary < 0) {
      EXPECT_EQ(primary, nullptr) << c.name;
      continue;
    }
    ASSERT_NE(primary, nullptr) << c.name;
    // Compares addresses: the result must point into the caller's own list, not at a copy, so it
    // is valid only as long as that list is.
    EXPECT_EQ(primary, &c.monitors[static_cast<std::size_t>(c.primary)]) << c.name;
    // Exactly one flag may remain. With b and c both flagged, c loses its flag; with none flagged,
    // a gains one.
    for (std::size_t i = 0; i < c.monitors.size(); ++i) {
      EXPECT_EQ(c.monitors[i].primary, static_cast<int>(i) == c.primary) << c.name << " " << i;
    }
    // The covers then go everywhere but there.
    EXPECT_EQ(desktop::CoverRects(c.monitors).size(), c.monitors.size() - 1) << c.name;
  }
}

}  // namespace
