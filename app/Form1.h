#pragma once
// The saver's one window: a black full-screen form with a panel of 17 lamps
// showing the time in binary.
#include <cstdint>
#include <string>

#include "desktop/Controls.h"

namespace app {

class Form1 final : public desktop::Form {
 public:
  explicit Form1(desktop::Services& os);

  // Controls, in the order the form holds them.
  desktop::Timer Timer2;
  desktop::Timer Timer1;
  desktop::Frame Frame1;
  desktop::ControlArray<desktop::Image> LedH;  // hour bits 0 to 4
  desktop::ControlArray<desktop::Image> LedM;  // minute bits 0 to 5
  desktop::ControlArray<desktop::Image> LedS;  // second bits 0 to 5
  desktop::ControlArray<desktop::Image> LED;   // hidden: 0 unlit, 1 lit picture

  // Saver state for the life of the process.
  bool SaverRunning = false;
  desktop::PointApi LastCursorPos;
  bool CursorRecorded = false;  // LastCursorPos holds a reading, (0, 0) included
  std::string LastHourBits;

  void Load() override;
  // The run path under a host that watches for activity itself: no mode
  // dispatch, no watchdog, no taking of activation.
  void LoadHosted() override;
  void Resize() override;
  void KeyDown(std::int16_t& keyCode, std::int16_t shift) override;

  // Timer2's event: lamps, chime, and the window back on top.
  void RefreshClock();
  // Timer1's event: the exit watchdog.
  void Timer1_Timer();

 private:
  void ChimeCheck(const std::string& hourBits);
  std::string ChimePath();
  static void UpdateRow(desktop::ControlArray<desktop::Image>& row,
                        const desktop::ControlArray<desktop::Image>& pictures,
                        const std::string& bits);
};

}  // namespace app
