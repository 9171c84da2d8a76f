// Form1 as designed: sizes and places in twips, 15 to a pixel at 96 dpi.
#include <functional>
#include <initializer_list>
#include <string>

#include "app/Form1.h"

namespace app {

namespace {

// In pixels at 96 dpi this is 825 / 15 = 55, the side of the lamp pictures.
constexpr int kLampSize = 825;
// 840 / 15 = 56 pixels, so neighbouring lamps stand one pixel apart.
constexpr int kPitch = 840;
// Five pitches, which puts bit 5 of a six-lamp row at 4200 - 5 * 840 = 0.
constexpr int kRightmostLeft = 4200;  // left edge of bit 0

// The index given to each lamp is its bit number, and UpdateRow relies on that when it looks up
// row(k - 1). Bit 0 stands rightmost, so a row reads like a written binary number; the five hour
// lamps end at 840 and leave the leftmost column empty.
void AddRow(Form1& form, desktop::ControlArray<desktop::Image>& row, const char* name, int lamps,
            int top) {
  for (int bit = 0; bit < lamps; ++bit) {
    desktop::Image& lamp = row.Add(form, name, bit, &form.Frame1);
    lamp.Left = kRightmostLeft - kPitch * bit;
    lamp.Top = top;
    lamp.Width = kLampSize;
    lamp.Height = kLampSize;
  }
}

}  // namespace

Form1::Form1(desktop::Services& os)
    : Form(os, "Form1"), Timer2(*this, "Timer2"), Timer1(*this, "Timer1"), Frame1(*this, "Frame1") {
  Caption = "Form1";
  BackColor = desktop::kBlack;
  BorderStyle = 0;
  DesignWindowState(desktop::kMaximized);
  StartUpPosition = 2;
  ShowInTaskbar = false;
  KeyPreview = true;
  MousePointer = 99;
  MouseIcon = os.LoadPicture(desktop::Asset::InvisibleCursor);
  CoverOtherMonitors = true;
  DesignWidth = 6675;
  DesignHeight = 4155;

  Timer2.Interval = 500;
  Timer2.OnTimer = [this] { RefreshClock(); };
  Timer1.Interval = 100;
  Timer1.OnTimer = [this] { Timer1_Timer(); };

  Frame1.Caption = "Frame1";
  Frame1.BorderStyle = 0;
  Frame1.BackColor = desktop::kBlack;
  Frame1.Place(720, 1080);
  // The lamps reach 4200 + 825 = 5025 across and 2 * 840 + 825 = 2505 down; the frame adds 30
  // twips to each.
  Frame1.Width = 5055;
  Frame1.Height = 2535;

  AddRow(*this, LedH, "LedH", 5, 0);
  AddRow(*this, LedM, "LedM", 6, kPitch);
  AddRow(*this, LedS, "LedS", 6, 2 * kPitch);

  // UpdateRow picks a picture by the bit's value, so index 1 must hold the lit one and index 0 the
  // unlit one.
  desktop::Image& lit = LED.Add(*this, "LED", 1, nullptr);
  lit.Left = 840;
  desktop::Image& unlit = LED.Add(*this, "LED", 0, nullptr);
  unlit.Left = 0;
  for (desktop::Image* picture : {&unlit, &lit}) {
    picture->Top = 0;
    picture->Width = kLampSize;
    picture->Height = kLampSize;
    picture->Visible = false;
  }
  // Design pictures are part of the form; no notification is due.
  const desktop::Picture unlitPicture = os.LoadPicture(desktop::Asset::UnlitLamp);
  const desktop::Picture litPicture = os.LoadPicture(desktop::Asset::LitLamp);
  unlit.SetPicture(unlitPicture);
  lit.SetPicture(litPicture);
}

}  // namespace app
