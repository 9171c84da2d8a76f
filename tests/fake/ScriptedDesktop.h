#pragma once
// A scripted desktop for tests: it keeps real state (clock, cursor, active
// window, files, answers), records every call in order, fails any named
// operation on request and runs a simulated event loop.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop/Controls.h"
#include "desktop/MonitorCovers.h"
#include "desktop/Services.h"
#include "desktop/TimerPhase.h"

namespace fake {

// File attributes as the directory look-up sees them.
constexpr int kReadOnly = 0x1;
constexpr int kHidden = 0x2;
constexpr int kSystem = 0x4;
constexpr int kDirectory = 0x10;
constexpr int kArchive = 0x20;

enum class FailMode { Once, Always };

// A monitor of the scripted desk.
struct Monitor {
  desktop::ScreenRect rect;
  int dpi = 96;
  bool primary = false;
};

// A cover the backend made over a monitor.
struct Cover {
  desktop::Handle handle = 0;
  desktop::ScreenRect rect;
  bool shown = false;
  bool destroyed = false;
  bool activatedEver = false;  // set active or foreground at any time
  int stacks = 0;              // times stacked since made
};

class ScriptedDesktop final : public desktop::Services,
                              public desktop::FormPeer,
                              public desktop::CoverWindows {
 public:
  static constexpr desktop::Handle kWindow = 0x1001;
  static constexpr desktop::Handle kOtherWindow = 0x2002;
  static constexpr desktop::Handle kFirstCover = 0x3001;

  ScriptedDesktop();
  ~ScriptedDesktop() override;

  // Creates the form hidden, starts its timers and raises Load, as the
  // toolkit does at start. Returns the form, which lives as long as this.
  template <class F>
  F& Start() {
    auto form = std::make_unique<F>(*this);
    F& ref = *form;
    Host(std::move(form), false);
    return ref;
  }
  // The same, raising LoadHosted: a host program owns the screen and the end.
  template <class F>
  F& StartHosted() {
    auto form = std::make_unique<F>(*this);
    F& ref = *form;
    Host(std::move(form), true);
    return ref;
  }

  // --- the script ---------------------------------------------------------
  std::string arguments;  // the argument text
  std::string appPath = "C:\\Program Files\\Saver";
  std::string appTitle = "Binary LED Clock";
  int screenWidth = 1920, screenHeight = 1080;  // pixels
  int dpi = 96;
  desktop::PointApi cursor;
  desktop::Handle activeWindow = 0;
  // Each message box takes the next answer after waiting that long; with none
  // scripted it is closed at once with No.
  void AnswerPrompt(int answer, int afterMs = 0) { answers_.push_back({answer, afterMs}); }
  // Simulated time that passes before the yield handles what is pending, so
  // timers fall due during it.
  int yieldTakesMs = 0;
  // Milliseconds the clock moves on at each reading.
  int clockStepPerReadMs = 0;

  // Sets the wall clock; without milliseconds, to the tick margin past the
  // second, where a tick on that second reads it.
  void SetClock(int hour, int minute, int second, int millisecond = desktop::kTickMarginMs);
  void AddFile(const std::string& name, int attributes = kArchive);
  void RemoveFile(const std::string& name);
  void Fail(const std::string& operation, FailMode mode = FailMode::Always);
  // Fails only the n-th call of the operation from now on (1 is the next).
  void FailNth(const std::string& operation, int n);
  void Heal(const std::string& operation);
  // Queued, handled at the next point where events run.
  void PressKey(std::int16_t keyCode, std::int16_t shift = 0);
  // Runs the event loop for that much simulated time.
  void Advance(int ms);
  // Another program's window takes activation.
  void StealActivation(desktop::Handle window = kOtherWindow) { activeWindow = window; }
  // The desk's monitors; the form's screen size and DPI become the primary's.
  // Listing them fails as "EnumDisplayMonitors", making a cover as
  // "CreateWindowExA", moving or stacking one as "SetWindowPos".
  void SetMonitors(const std::vector<Monitor>& monitors);
  // A monitor added, removed or moved while running (WM_DISPLAYCHANGE).
  void ChangeDisplay(const std::vector<Monitor>& monitors);
  // A click with no movement on a cover; a cover never takes activation.
  void ClickCover(desktop::Handle cover);
  // Another program's topmost window comes to the top, not taking activation.
  void RaiseWindow(desktop::Handle window = kOtherWindow);

  // --- what happened ------------------------------------------------------
  bool ended() const { return ended_; }
  const std::vector<std::string>& calls() const { return calls_; }
  std::vector<std::string> CallsStartingWith(const std::string& prefix) const;
  int CountCalls(const std::string& prefix) const;
  void ClearCalls() { calls_.clear(); }
  void SetRecording(bool on) { recording_ = on; }
  // Called with every call as it is recorded, before it takes effect.
  std::function<void(const std::string&)> onCall;
  desktop::Form* form() const { return form_.get(); }
  int pictureAssignments() const { return pictureAssignments_; }
  void ResetPictureAssignments() { pictureAssignments_ = 0; }
  // Failures that escaped a handler (the toolkit swallows them; tests want none).
  int escapedFailures() const { return escaped_; }
  // The key code as the key-down handler left it.
  std::int16_t lastKeyCode() const { return lastKeyCode_; }
  long long nowMs() const { return nowMs_; }
  // The wall clock: milliseconds since local midnight. The timers take their
  // phase from it as the backends do; SetClock moves it as a user would.
  long long wallMs() const;
  desktop::TimeOfDay Clock() const;
  // Every cover made, in order, destroyed ones included.
  const std::vector<Cover>& coversMade() const { return coversMade_; }
  // The rectangles of the covers there are now, in the order made.
  std::vector<desktop::ScreenRect> LiveCoverRects() const;
  // The shown windows, top first.
  const std::vector<desktop::Handle>& zOrder() const { return zOrder_; }

  // --- Services -------------------------------------------------------------
  std::int32_t SetWindowPos(desktop::Handle window, desktop::Handle insertAfter, std::int32_t x,
                            std::int32_t y, std::int32_t cx, std::int32_t cy,
                            std::uint32_t flags) override;
  std::int32_t SetForegroundWindow(desktop::Handle window) override;
  desktop::Handle SetActiveWindow(desktop::Handle window) override;
  desktop::Handle GetActiveWindow() override;
  std::int32_t GetCursorPos(desktop::PointApi& point) override;
  std::int32_t sndPlaySoundA(const std::string& file, std::uint32_t flags) override;
  desktop::Handle ShellExecuteA(desktop::Handle owner, const std::string& verb,
                                const std::string& file, const std::string& parameters,
                                const std::string& directory, std::int32_t showCommand) override;
  std::string Command() override;
  int MsgBox(const std::string& prompt, int style) override;
  void DoEvents() override;
  const std::string& AppPath() override;
  std::string Dir(const std::string& path, int attributes) override;
  desktop::TimeOfDay Now() override;
  desktop::Picture LoadPicture(desktop::Asset asset) override;
  [[noreturn]] void End() override;

  // --- FormPeer -------------------------------------------------------------
  desktop::Handle WindowHandle() const override { return kWindow; }
  double ClientWidthTwips() const override;
  double ClientHeightTwips() const override;
  void Setting(desktop::Control& control, desktop::Property property) override;
  void Changed(desktop::Control& control, desktop::Property property) override;

  // --- CoverWindows ---------------------------------------------------------
  std::vector<desktop::Monitor> ListMonitors() override;
  desktop::Handle MakeCover(const desktop::ScreenRect& rect) override;
  void MoveCover(desktop::Handle cover, const desktop::ScreenRect& rect) override;
  void StackCover(desktop::Handle cover, desktop::Handle insertAfter) override;
  desktop::Handle WindowAbove(desktop::Handle window) override;
  void DestroyCover(desktop::Handle cover) noexcept override;

 private:
  struct Answer {
    int answer;
    int afterMs;
  };
  struct TimerState {
    desktop::Timer* timer;
    long long due;
  };
  struct KeyEvent {
    std::int16_t keyCode;
    std::int16_t shift;
  };

  void Host(std::unique_ptr<desktop::Form> form, bool hosted);
  void Record(std::string call);
  // Whether this call of the operation is one set to fail.
  bool ShouldFail(const std::string& operation);
  // Records the call, then throws if the operation is set to fail.
  void Enter(const std::string& operation, std::string call);
  // Runs events until simulated time reaches target.
  void RunUntil(long long target);
  void DeliverPendingKeys();
  // Runs one handler the way the toolkit does.
  template <class Handler>
  void Dispatch(Handler&& handler);
  std::string Normalise(const std::string& path) const;
  void UpdateClientSize();
  Cover* CoverOf(desktop::Handle handle);
  void Activated(desktop::Handle window);
  void ToTop(desktop::Handle window);

  std::unique_ptr<desktop::Form> form_;
  std::vector<TimerState> timers_;
  std::deque<KeyEvent> keys_;
  std::deque<Answer> answers_;
  std::map<std::string, FailMode> failures_;
  std::map<std::string, int> failCountdown_;  // calls until the one that fails
  std::map<std::string, int> files_;          // normalised path -> attributes
  std::vector<std::string> calls_;
  desktop::PictureTable pictures_;
  long long nowMs_ = 0;
  // Milliseconds since midnight at nowMs_ == 0. Unless a test sets the clock,
  // it starts at the tick margin past midnight, so the timers tick at whole
  // multiples of their intervals from the start.
  long long clockMs_ = desktop::kTickMarginMs;
  int clientWidth_ = 445, clientHeight_ = 277;  // pixels: the design size
  bool recording_ = true;
  bool ended_ = false;
  int pictureAssignments_ = 0;
  int escaped_ = 0;
  int depth_ = 0;
  bool modal_ = false;  // a message box has the keyboard
  std::int16_t lastKeyCode_ = -1;
  std::vector<Monitor> monitors_{{{0, 0, 1920, 1080}, 96, true}};
  std::vector<Cover> coversMade_;
  std::vector<desktop::Handle> zOrder_{kWindow};
  desktop::MonitorCovers covers_{*this};
  bool coversLaid_ = false;
};

}  // namespace fake
