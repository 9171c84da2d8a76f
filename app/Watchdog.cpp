// The exit watchdog: any key ends the saver at once; a 100 ms poll ends it
// when the window lost activation or the cursor moved since the last tick.
#include <cstdint>

#include "app/Form1.h"
#include "desktop/Resume.h"
#include "desktop/lib_winfunctions.h"
#include "desktop/modPointAPI.h"

namespace app {

void Form1::KeyDown(std::int16_t& keyCode, std::int16_t shift) {
  (void)shift;
  desktop::Resume([&] { keyCode = 0; });
  os().End();
}

void Form1::Timer1_Timer() {
  using desktop::Resume;
  using desktop::ResumeTest;

  if (!SaverRunning) return;

  if (ResumeTest([&] { return lib_winfunctions::GetActiveWindow(os()) != hWnd(); })) os().End();

  modPointAPI::POINTAPI point;
  Resume([&] { modPointAPI::GetCursorPos(os(), point); });

  // A recorded flag rather than (0, 0) as "nothing recorded": a pointer parked
  // in the top-left corner is compared like any other.
  if (CursorRecorded) {
    if (ResumeTest([&] { return point.x != LastCursorPos.x || point.y != LastCursorPos.y; })) {
      os().End();
    }
  }

  LastCursorPos.x = point.x;
  LastCursorPos.y = point.y;
  CursorRecorded = true;
}

}  // namespace app
