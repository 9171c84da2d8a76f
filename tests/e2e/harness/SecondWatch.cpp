/*
 * Samples the second row of the lamps at short intervals and records when the number shown
 * changes, against both the wall clock and the time since the start. It holds its own X connection
 * and fetches a single line of pixels a sample, with the lamp positions worked out once at
 * construction. The colour rules are those of LampPanel, so both read a lamp alike.
 */
#include "SecondWatch.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <ctime>
#include <stdexcept>
#include <thread>

#include "Wait.h"

namespace e2e {

namespace {

long long WallUs() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

int LocalSecond(long long wallUs) {
  const time_t seconds = static_cast<time_t>(wallUs / 1000000);
  tm local{};
  localtime_r(&seconds, &local);
  return local.tm_sec;
}

int Channel(unsigned long pixel, unsigned long mask) {
  // Without this the loop below would find no set bit and not end.
  if (mask == 0) return 0;
  int shift = 0;
  while (!((mask >> shift) & 1)) ++shift;
  // Scales a channel of any depth to 0 to 255: for mask 0xF800 the shift is 11, and a value of 16
  // out of 31 becomes 131.
  return static_cast<int>(((pixel & mask) >> shift) * 255 / (mask >> shift));
}

}  // namespace

SecondWatch::SecondWatch(const std::string& display, const LampPanel& panel)
    : display_(XOpenDisplay(display.c_str())) {
  if (!display_) throw std::runtime_error("cannot open display " + display);
  constexpr int kSecondRow = 2;
  y_ = static_cast<int>(std::lround(panel.CentreY(kSecondRow)));
  // The highest bit stands leftmost, so the strip runs from lamp 5 to lamp 0, and lampX_ holds
  // offsets within it.
  left_ = static_cast<int>(std::lround(panel.CentreX(kRowLamps[kSecondRow] - 1)));
  width_ = static_cast<int>(std::lround(panel.CentreX(0))) - left_ + 1;
  for (int j = 0; j < kRowLamps[kSecondRow]; ++j) {
    lampX_[j] = static_cast<int>(std::lround(panel.CentreX(j))) - left_;
  }
}

SecondWatch::~SecondWatch() { XCloseDisplay(display_); }

int SecondWatch::Read() {
  // One row of pixels through the lamps' centres: one small round trip.
  XImage* row = XGetImage(display_, DefaultRootWindow(display_), left_, y_,
                          static_cast<unsigned>(width_), 1, AllPlanes, ZPixmap);
  if (!row) return -1;
  int second = 0;
  for (int j = 0; j < kRowLamps[2]; ++j) {
    const unsigned long pixel = XGetPixel(row, lampX_[j], 0);
    const Rgb rgb{Channel(pixel, row->red_mask), Channel(pixel, row->green_mask),
                  Channel(pixel, row->blue_mask)};
    const Lamp lamp = LampPanel::Classify(rgb);
    if (lamp == Lamp::Unknown) {
      second = -1;
      // Leaves the loop rather than the method, so the image is still freed below.
      break;
    }
    if (lamp == Lamp::Lit) second |= 1 << j;
  }
  XDestroyImage(row);
  return second;
}

std::vector<SecondChange> SecondWatch::Watch(std::chrono::milliseconds duration,
                                             std::chrono::microseconds every) {
  std::vector<SecondChange> changes;
  const auto start = Clock::now();
  int shown = -1;
  double lastSample = 0;
  // Wake-up times are counted from the start, not from the last sample, so the time a read takes
  // does not add up as drift.
  for (auto next = start; Clock::now() - start < duration; next += every) {
    std::this_thread::sleep_until(next);
    const int second = Read();
    const long long wall = WallUs();
    const double at = MillisSince(start);
    // The first readable sample sets the starting value and is no change. An unreadable one keeps
    // the last value, so 12, -1, 13 gives one change, to 13.
    if (second >= 0 && shown >= 0 && second != shown) {
      // The change fell somewhere between the previous sample and this one, so at - lastSample is
      // how far its time may be off.
      changes.push_back({wall, at, at - lastSample, second, LocalSecond(wall)});
    }
    if (second >= 0) shown = second;
    lastSample = at;
  }
  return changes;
}

void WaitForPhase(int millisecondsPastSecond) {
  const long long now = WallUs();
  // Adding a full second before the modulo keeps the wait from going negative: at 300 ms past the
  // second, a wanted phase of 100 gives 800 ms, and 500 gives 200 ms.
  long long wait = (millisecondsPastSecond * 1000LL - now % 1000000 + 1000000) % 1000000;
  std::this_thread::sleep_for(std::chrono::microseconds(wait));
}

// Taken by value, so the caller's order survives the sort; an even count averages the middle two,
// as 1, 2, 4, 9 gives 3.
double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

}  // namespace e2e
