// Start-up: the mode comes from the first two characters of the argument
// text; "/s" runs the saver, "/c" or nothing shows the prompt, the rest ends.
#include <cctype>
#include <string>

#include "app/AppInfo.h"
#include "app/Form1.h"
#include "desktop/Resume.h"
#include "desktop/lib_ontop.h"
#include "desktop/lib_winfunctions.h"
#include "desktop/modDefaultBrowser.h"

namespace app {

namespace {

constexpr char kConfigurePrefix[] = "/c";
constexpr char kRunPrefix[] = "/s";
constexpr int kPromptStyle = 36;  // Yes and No (4), question icon (32)
constexpr char kPrompt[] =
    "No configuration available for this screensaver.\r\n\r\n"
    "Visit the Corvanel website?";

// The first two characters, lower-cased.
std::string Prefix(const std::string& arguments) {
  std::string prefix = arguments.substr(0, 2);
  for (char& c : prefix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return prefix;
}

}  // namespace

void Form1::Load() {
  using desktop::Resume;
  using desktop::ResumeTest;

  if (ResumeTest([&] {
        const std::string arguments = os().Command();
        return Prefix(arguments) == kConfigurePrefix || arguments.empty();
      })) {
    // Anything but a Yes that was really given opens nothing.
    int answer = 0;
    Resume([&] { answer = os().MsgBox(kPrompt, kPromptStyle); });
    if (answer == desktop::kIdYes) {
      Resume([&] {
        modDefaultBrowser::OpenWithDefault(*this, kMakerWebsite, modDefaultBrowser::SW_SHOWNORMAL);
      });
    }
    os().End();
  }

  if (ResumeTest([&] { return Prefix(os().Command()) != kRunPrefix; })) os().End();

  Resume([&] { lib_ontop::SetOnTop(*this, true); });
  Resume([&] { RefreshClock(); });
  Resume([&] { SetVisible(true); });
  Resume([&] { SetWindowState(desktop::kMaximized); });
  Resume([&] { os().DoEvents(); });
  Resume([&] { lib_winfunctions::SetForegroundWindow(os(), hWnd()); });
  Resume([&] { lib_winfunctions::SetActiveWindow(os(), hWnd()); });
  SaverRunning = true;
}

void Form1::LoadHosted() {
  using desktop::Resume;

  // Keys, the pointer and activation belong to the host, which ends us.
  Timer1.Enabled = false;
  KeyPreview = false;

  Resume([&] { lib_ontop::SetOnTop(*this, true); });
  Resume([&] { RefreshClock(); });
  Resume([&] { SetVisible(true); });
  Resume([&] { SetWindowState(desktop::kMaximized); });
  Resume([&] { os().DoEvents(); });
  SaverRunning = true;
}

}  // namespace app
