// The refresh of the lamps twice a second, the hourly chime inside it, and the
// centring of the panel.
#include <cstddef>
#include <string>

#include "app/Form1.h"
#include "codec/modBinary.h"
#include "desktop/Resume.h"
#include "desktop/lib_ontop.h"
#include "desktop/lib_sndplaysound.h"

namespace app {

namespace {

constexpr char kChimeFile[] = "\\hour.wav";

}  // namespace

void Form1::RefreshClock() {
  using desktop::Resume;

  Resume([&] { lib_ontop::SetOnTop(*this, true); });

  // One reading for all three rows, so a tick that straddles a minute or an
  // hour cannot show a time that never was.
  desktop::TimeOfDay now;
  bool haveTime = false;
  Resume([&] {
    now = os().Now();
    haveTime = true;
  });

  std::string hourBits, minuteBits, secondBits;
  if (haveTime) {
    Resume(
        [&] { hourBits = modBinary::TextToBinary(std::string(1, static_cast<char>(now.hour))); });
    Resume([&] {
      minuteBits = modBinary::TextToBinary(std::string(1, static_cast<char>(now.minute)));
    });
    Resume([&] {
      secondBits = modBinary::TextToBinary(std::string(1, static_cast<char>(now.second)));
    });
  }

  ChimeCheck(hourBits);

  UpdateRow(LedH, LED, hourBits);
  UpdateRow(LedM, LED, minuteBits);
  UpdateRow(LedS, LED, secondBits);
}

std::string Form1::ChimePath() {
  // Sized once: folder + literal would copy the folder and then grow the copy.
  const std::string& folder = os().AppPath();
  std::string path;
  path.reserve(folder.size() + sizeof kChimeFile - 1);
  path.append(folder).append(kChimeFile);
  return path;
}

void Form1::ChimeCheck(const std::string& hourBits) {
  using desktop::Resume;
  using desktop::ResumeTest;

  if (ResumeTest([&] { return !os().Dir(ChimePath(), desktop::kNormalFilesOnly).empty(); })) {
    if (SaverRunning) {
      if (LastHourBits != hourBits) {
        Resume([&] {
          lib_sndplaysound::PlaySoundFile(os(), ChimePath(), lib_sndplaysound::SND_ASYNC);
        });
      }
    }
    LastHourBits = hourBits;
  }
}

void Form1::UpdateRow(desktop::ControlArray<desktop::Image>& row,
                      const desktop::ControlArray<desktop::Image>& pictures,
                      const std::string& bits) {
  using desktop::Resume;

  // From the least significant bit (the string's right end) upwards.
  const int length = static_cast<int>(bits.size());
  for (int k = 1; k <= length; ++k) {
    const int digit = bits[static_cast<std::size_t>(length - k)] == '1' ? 1 : 0;
    if (k - 1 >= row.Count()) continue;  // no lamp for this bit
    desktop::Image& lamp = row(k - 1);
    const char tag[2] = {static_cast<char>('0' + digit), '\0'};
    if (lamp.Tag() == tag) continue;
    Resume([&] { lamp.SetTag(tag); });
    Resume([&] { lamp.SetPicture(pictures(digit).Picture()); });
  }
}

void Form1::Resize() {
  using desktop::Resume;
  Resume([&] { Frame1.SetLeft(ScaleWidth() / 2 - Frame1.Width / 2); });
  Resume([&] { Frame1.SetTop(ScaleHeight() / 2 - Frame1.Height / 2); });
}

}  // namespace app
