#pragma once
// Watches a panel's second lamps with XGetImage every few milliseconds and
// records each change: when it was first seen, on the wall clock and on the
// steady one, and the second it shows.
#include <chrono>
#include <string>
#include <vector>

#include "LampPanel.h"

typedef struct _XDisplay Display;

namespace e2e {

struct SecondChange {
  long long wallUs = 0;     // CLOCK_REALTIME, microseconds since the epoch
  double steadyMs = 0;      // since the watch began
  double resolutionMs = 0;  // since the sample before, which still showed the old second
  int second = 0;           // what the lamps show from then on
  int wallSecond = 0;       // the local second of the wall clock at that sample
  // How far past the wall clock's full second it was seen.
  double LagMs() const { return (wallUs % 1000000) / 1000.0; }
};

class SecondWatch {
 public:
  SecondWatch(const std::string& display, const LampPanel& panel);
  ~SecondWatch();
  SecondWatch(const SecondWatch&) = delete;
  SecondWatch& operator=(const SecondWatch&) = delete;

  // Samples for that long, one sample every `every`; the changes seen after
  // the first readable sample.
  std::vector<SecondChange> Watch(
      std::chrono::milliseconds duration,
      std::chrono::microseconds every = std::chrono::microseconds(2000));

 private:
  // The second the lamps show, or -1 while any of them is not plainly lit or unlit.
  int Read();

  ::Display* display_;
  int y_ = 0, left_ = 0, width_ = 0;
  int lampX_[6] = {};
};

// Sleeps until the wall clock is that many milliseconds past a full second.
void WaitForPhase(int millisecondsPastSecond);

double Median(std::vector<double> values);

}  // namespace e2e
