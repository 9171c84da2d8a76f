/*
 * Plays the windowing toolkit and the operating system for a form in memory, so a test can drive
 * it on simulated time and read back what it did. Hosting a form attaches this object as its peer
 * and collects its running timers; the event loop then jumps nowMs_ from one due time to the next
 * and runs the handlers through Dispatch, which turns exceptions into state. Service calls other
 * than End pass through Enter, which logs the call or fails it before it changes anything. A
 * message box or a yield runs the same loop again from inside a handler, so clock, timer and key
 * state must be consistent before a handler starts.
 */
#include "tests/fake/ScriptedDesktop.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>

#include "desktop/Resume.h"

namespace fake {

namespace {

constexpr long long kDayMs = 24LL * 60 * 60 * 1000;

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char above 127 can have.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The text is part of both the recorded calls and the failure keys built in Setting, so changing a
// name here breaks tests that match on it.
const char* PropertyName(desktop::Property property) {
  switch (property) {
    case desktop::Property::Visible:
      return "Visible";
    case desktop::Property::WindowState:
      return "WindowState";
    case desktop::Property::Left:
      return "Left";
    case desktop::Property::Top:
      return "Top";
    case desktop::Property::Tag:
      return "Tag";
    case desktop::Property::Picture:
      return "Picture";
  }
  return "?";
}

std::string AssetName(const desktop::Picture& picture) {
  if (picture.empty()) return "none";
  switch (picture.data()->asset()) {
    case desktop::Asset::UnlitLamp:
      return "unlit";
    case desktop::Asset::LitLamp:
      return "lit";
    case desktop::Asset::InvisibleCursor:
      return "cursor";
  }
  return "?";
}

// std::to_string writes six decimals: 120.000000 is cut to "120." and then to "120", while
// 7.500000 becomes "7.5". The decimal point stops the cut, so 100 keeps its own zeros.
std::string Number(double value) {
  std::string text = std::to_string(value);
  text.erase(text.find_last_not_of('0') + 1);
  if (!text.empty() && text.back() == '.') text.pop_back();
  return text;
}

}  // namespace

ScriptedDesktop::ScriptedDesktop() = default;

ScriptedDesktop::~ScriptedDesktop() = default;

// Takes ownership of the form and attaches before anything can raise an event. Only timers that
// are enabled with a positive interval at this moment enter timers_, before Load runs; RunUntil
// looks at no others.
void ScriptedDesktop::Host(std::unique_ptr<desktop::Form> form, bool hosted) {
  form_ = std::move(form);
  form_->Attach(this);
  for (desktop::Control* control : form_->Controls()) {
    if (auto* timer = dynamic_cast<desktop::Timer*>(control)) {
      if (timer->Enabled && timer->Interval > 0)
        timers_.push_back({timer, nowMs_ + desktop::MillisToNextTick(wallMs(), timer->Interval)});
    }
  }
  // Going through Dispatch means a form that ends the program while loading leaves ended_ set, and
  // the caller still gets its form back.
  Dispatch([&] { hosted ? form_->LoadHosted() : form_->Load(); });
}

template <class Handler>
void ScriptedDesktop::Dispatch(Handler&& handler) {
  // After the end no further handler runs, whatever raises it.
  if (ended_) return;
  // A handler run inside another (a modal box, the yield, a resize during a
  // property write) hands the end on, so the outer one stops at once too.
  const bool nested = depth_ > 0;
  ++depth_;
  try {
    handler();
  } catch (const desktop::EndProgram&) {
    // The end becomes a flag here; any other exception is only counted, so a failing handler does
    // not stop the event loop.
    ended_ = true;
  } catch (...) {
    ++escaped_;
  }
  --depth_;
  // Example: a handler at depth 1 opens a box and a timer at depth 2 calls End. The inner Dispatch
  // sets ended_ and throws again, MsgBox clears modal_ on the way out, and the outer Dispatch
  // catches it and returns normally. depth_ must be lowered before this throw.
  if (ended_ && nested) throw desktop::EndProgram{};
}

// onCall runs even while recording is off, and before the call is stored.
void ScriptedDesktop::Record(std::string call) {
  if (onCall) onCall(call);
  if (recording_) calls_.push_back(std::move(call));
}

// Asking uses up a scripted failure, so call this exactly once per operation. With FailNth(op, 3)
// the count goes 2, 1, 0 and the third call fails, after which the entry is gone. A count that has
// not run out still lets a failure set by Fail apply.
bool ScriptedDesktop::ShouldFail(const std::string& operation) {
  auto countdown = failCountdown_.find(operation);
  if (countdown != failCountdown_.end() && --countdown->second == 0) {
    failCountdown_.erase(countdown);
    return true;
  }
  auto failure = failures_.find(operation);
  if (failure == failures_.end()) return false;
  if (failure->second == FailMode::Once) failures_.erase(failure);
  return true;
}

// Callers run this before touching their own state, so a failed operation changes nothing. The
// failed call is logged too, with a suffix, so a search by prefix counts it along with the
// successful ones.
void ScriptedDesktop::Enter(const std::string& operation, std::string call) {
  if (!ShouldFail(operation)) {
    Record(std::move(call));
    return;
  }
  Record(call + " failed");
  throw desktop::PlatformError(operation + " failed");
}

void ScriptedDesktop::Fail(const std::string& operation, FailMode mode) {
  failures_[operation] = mode;
}

void ScriptedDesktop::FailNth(const std::string& operation, int n) {
  failCountdown_[operation] = n;
}

void ScriptedDesktop::Heal(const std::string& operation) {
  failures_.erase(operation);
  failCountdown_.erase(operation);
}

std::vector<std::string> ScriptedDesktop::CallsStartingWith(const std::string& prefix) const {
  std::vector<std::string> matching;
  for (const std::string& call : calls_) {
    if (call.compare(0, prefix.size(), prefix) == 0) matching.push_back(call);
  }
  return matching;
}

int ScriptedDesktop::CountCalls(const std::string& prefix) const {
  return static_cast<int>(CallsStartingWith(prefix).size());
}

// --- the clock and the event loop ------------------------------------------

void ScriptedDesktop::SetClock(int hour, int minute, int second, int millisecond) {
  const long long wanted = ((hour * 60LL + minute) * 60 + second) * 1000 + millisecond;
  // clockMs_ is the wall time at nowMs_ == 0, so elapsed time is taken off and the result wrapped
  // to be non-negative. Setting 01:00:00.000 (3,600,000) at nowMs_ 5,000,000 gives -1,400,000,
  // stored as 85,000,000; wallMs then adds 5,000,000 and wraps to 3,600,000. Due times already set
  // stay; a timer takes up the new phase at its next tick.
  clockMs_ = ((wanted - nowMs_) % kDayMs + kDayMs) % kDayMs;
}

long long ScriptedDesktop::wallMs() const { return (clockMs_ + nowMs_) % kDayMs; }

desktop::TimeOfDay ScriptedDesktop::Clock() const {
  const long long ms = wallMs();
  const long long seconds = ms / 1000;
  // Milliseconds are cut off, not rounded: 3,725,999 ms is 3725 s, which reads 1:02:05.
  return {static_cast<int>(seconds / 3600), static_cast<int>(seconds / 60 % 60),
          static_cast<int>(seconds % 60)};
}

void ScriptedDesktop::PressKey(std::int16_t keyCode, std::int16_t shift) {
  keys_.push_back({keyCode, shift});
}

void ScriptedDesktop::DeliverPendingKeys() {
  // While a box is open the keys stay queued, and they are delivered once events run after it
  // closes.
  while (!keys_.empty() && !ended_ && !modal_) {
    KeyEvent key = keys_.front();
    // Removed before the handler runs, because a handler that yields comes back into this loop and
    // would otherwise get the same key again.
    keys_.pop_front();
    if (!form_ || !form_->KeyPreview) continue;  // no control of ours takes keys
    std::int16_t keyCode = key.keyCode;
    struct Keep {  // the handler's write survives the end it calls
      std::int16_t& from;
      std::int16_t& to;
      ~Keep() { to = from; }
    } keep{keyCode, lastKeyCode_};
    Dispatch([&] { form_->KeyDown(keyCode, key.shift); });
  }
}

// Can be running at several depths at once, each with its own target. If a handler at 500 waits
// 2000 ms inside a run to 1000, nowMs_ is already 2500 when the outer loop resumes; the std::max
// calls keep time from going back.
void ScriptedDesktop::RunUntil(long long target) {
  DeliverPendingKeys();
  while (!ended_) {
    // The earliest due timer; ties go to the one the form holds first.
    TimerState* next = nullptr;
    for (TimerState& state : timers_) {
      if (state.timer->Enabled && state.due <= target && (!next || state.due < next->due)) {
        next = &state;
      }
    }
    if (!next) break;
    // Positive when the due time has already passed, for example for a timer that was disabled
    // when its time came and enabled later.
    const long long late = std::max(0LL, nowMs_ - next->due);
    nowMs_ = std::max(nowMs_, next->due);
    // As the backends do: the wait in simulated time, its length from the wall clock.
    next->due = nowMs_ + desktop::MillisToNextTick(wallMs(), next->timer->Interval, late);
    // The next due time is already set, so a handler that opens a box or yields does not receive
    // this same tick again from the inner loop.
    desktop::Timer* timer = next->timer;
    Dispatch([&] {
      if (timer->OnTimer) timer->OnTimer();
    });
    // Keys queued by the handler are handled at the same simulated time, before the next timer.
    DeliverPendingKeys();
  }
  // After the end, time stays at the moment the program ended.
  if (!ended_) nowMs_ = std::max(nowMs_, target);
}

void ScriptedDesktop::Advance(int ms) { RunUntil(nowMs_ + ms); }

// --- Services ---------------------------------------------------------------

std::int32_t ScriptedDesktop::SetWindowPos(desktop::Handle window, desktop::Handle insertAfter,
                                           std::int32_t x, std::int32_t y, std::int32_t cx,
                                           std::int32_t cy, std::uint32_t flags) {
  Enter("SetWindowPos", "SetWindowPos(" + std::to_string(window) + "," +
                            std::to_string(insertAfter) + "," + std::to_string(x) + "," +
                            std::to_string(y) + "," + std::to_string(cx) + "," +
                            std::to_string(cy) + "," + std::to_string(flags) + ")");
  // With this bit set the call is recorded but leaves the stacking alone. Position and size are
  // only recorded in either case.
  constexpr std::uint32_t kNoZOrder = 0x4;
  if (window == kWindow && !(flags & kNoZOrder)) {
    // zOrder_ is brought up to date before Follow, since the covers read and change it through
    // this object.
    if (insertAfter == desktop::kTopmost) ToTop(kWindow);
    covers_.Follow(kWindow, insertAfter);
  }
  return 1;
}

std::int32_t ScriptedDesktop::SetForegroundWindow(desktop::Handle window) {
  Enter("SetForegroundWindow", "SetForegroundWindow(" + std::to_string(window) + ")");
  Activated(window);
  return 1;
}

desktop::Handle ScriptedDesktop::SetActiveWindow(desktop::Handle window) {
  Enter("SetActiveWindow", "SetActiveWindow(" + std::to_string(window) + ")");
  const desktop::Handle previous = activeWindow;
  Activated(window);
  return previous;
}

desktop::Handle ScriptedDesktop::GetActiveWindow() {
  Enter("GetActiveWindow", "GetActiveWindow()");
  return activeWindow;
}

std::int32_t ScriptedDesktop::GetCursorPos(desktop::PointApi& point) {
  Enter("GetCursorPos", "GetCursorPos()");
  point = cursor;
  return 1;
}

std::int32_t ScriptedDesktop::sndPlaySoundA(const std::string& file, std::uint32_t flags) {
  Enter("sndPlaySoundA", "sndPlaySoundA(" + file + "," + std::to_string(flags) + ")");
  return 1;
}

desktop::Handle ScriptedDesktop::ShellExecuteA(desktop::Handle owner, const std::string& verb,
                                               const std::string& file,
                                               const std::string& parameters,
                                               const std::string& directory,
                                               std::int32_t showCommand) {
  Enter("ShellExecuteA", "ShellExecuteA(" + std::to_string(owner) + "," + verb + "," + file + "," +
                             parameters + "," + directory + "," + std::to_string(showCommand) +
                             ")");
  return 42;
}

std::string ScriptedDesktop::Command() {
  Enter("Command", "Command()");
  return arguments;
}

int ScriptedDesktop::MsgBox(const std::string& prompt, int style) {
  Enter("MsgBox", "MsgBox(" + prompt + "," + std::to_string(style) + "," + appTitle + ")");
  // The answer is taken before the wait, so a second box opened by a timer meanwhile gets the next
  // one in the queue.
  Answer answer{desktop::kIdNo, 0};
  if (!answers_.empty()) {
    answer = answers_.front();
    answers_.pop_front();
  }
  // The box is modal: timers go on while it waits, keys go to the box.
  modal_ = true;
  try {
    RunUntil(nowMs_ + answer.afterMs);
  } catch (...) {
    // Left set, this would block all later key delivery.
    modal_ = false;
    throw;
  }
  modal_ = false;
  // Needed when the box was opened outside any handler: Dispatch does not throw again at depth 0,
  // so the end shows only in ended_.
  if (ended_) throw desktop::EndProgram{};
  return answer.answer;
}

void ScriptedDesktop::DoEvents() {
  Enter("DoEvents", "DoEvents()");
  // With the default of 0 ms this still delivers queued keys and timers due at or before the
  // present time.
  RunUntil(nowMs_ + yieldTakesMs);
  if (ended_) throw desktop::EndProgram{};
}

const std::string& ScriptedDesktop::AppPath() {
  Enter("AppPath", "AppPath()");
  return appPath;
}

std::string ScriptedDesktop::Normalise(const std::string& path) const {
  // Windows reads repeated separators as one.
  std::string normal;
  for (char c : Lower(path)) {
    // Converted before the check for repeats, so mixed separators collapse as well:
    // "C:/Saver/\A.wav" becomes "c:\saver\a.wav".
    if (c == '/') c = '\\';
    if (c == '\\' && !normal.empty() && normal.back() == '\\') continue;
    normal += c;
  }
  return normal;
}

// The key is built from appPath as it is now; a later change of appPath does not move files
// already added.
void ScriptedDesktop::AddFile(const std::string& name, int attributes) {
  files_[Normalise(appPath + "\\" + name)] = attributes;
}

void ScriptedDesktop::RemoveFile(const std::string& name) {
  files_.erase(Normalise(appPath + "\\" + name));
}

std::string ScriptedDesktop::Dir(const std::string& path, int attributes) {
  Enter("Dir", "Dir(" + path + "," + std::to_string(attributes) + ")");
  auto file = files_.find(Normalise(path));
  if (file == files_.end()) return "";
  // Hidden, system and directory entries are found only when asked for.
  const int special = file->second & (kHidden | kSystem | kDirectory);
  // A file with kHidden and kArchive (0x22) leaves 0x2 here when asked with 0, so it is not found;
  // asked with kHidden, nothing is left and it is. Read-only and archive bits do not hide a file.
  if ((special & ~attributes) != 0) return "";
  // Returns the name in the caller's spelling. Without a separator, npos + 1 wraps to 0 and the
  // whole path comes back.
  return path.substr(path.find_last_of("\\/") + 1);
}

desktop::TimeOfDay ScriptedDesktop::Now() {
  Enter("Now", "Now()");
  const desktop::TimeOfDay now = Clock();
  // Moves the wall clock but not nowMs_, so reading the time makes no timer due. With a step of
  // 1000, readings at 10:00:00 and then 10:00:01 follow at the same simulated moment.
  clockMs_ = (clockMs_ + clockStepPerReadMs) % kDayMs;
  return now;
}

desktop::Picture ScriptedDesktop::LoadPicture(desktop::Asset asset) {
  Enter("LoadPicture", "LoadPicture()");
  return pictures_.For(asset);
}

void ScriptedDesktop::End() {
  // Recorded directly and not through Enter, so the end cannot be scripted to fail.
  Record("End()");
  throw desktop::EndProgram{};
}

// --- FormPeer ---------------------------------------------------------------

double ScriptedDesktop::ClientWidthTwips() const { return clientWidth_ * 1440.0 / dpi; }

// There are 1440 twips to an inch, so 277 pixels at 96 dpi give 4155.
double ScriptedDesktop::ClientHeightTwips() const { return clientHeight_ * 1440.0 / dpi; }

// Failure keys have the form "<control name>.<property>", for example one ending in ".Left". Only
// a failure is logged here; a successful write is logged by Changed.
void ScriptedDesktop::Setting(desktop::Control& control, desktop::Property property) {
  if (failures_.empty() && failCountdown_.empty()) return;
  const std::string name = control.DisplayName() + "." + PropertyName(property);
  if (!ShouldFail(name)) return;
  Record(name + " failed");
  throw desktop::PlatformError(name + " failed");
}

void ScriptedDesktop::UpdateClientSize() {
  int width = 445, height = 277;
  if (form_->WindowState() == desktop::kMaximized) width = screenWidth, height = screenHeight;
  // An unchanged size raises no Resize. The new size is stored before the handler runs, so the
  // handler reads it and a nested call with the same size stops here.
  if (width == clientWidth_ && height == clientHeight_) return;
  clientWidth_ = width;
  clientHeight_ = height;
  if (form_->Visible()) Dispatch([&] { form_->Resize(); });
}

void ScriptedDesktop::Changed(desktop::Control& control, desktop::Property property) {
  std::string value;
  if (auto* image = dynamic_cast<desktop::Image*>(&control)) {
    if (property == desktop::Property::Tag) value = image->Tag();
    if (property == desktop::Property::Picture) {
      value = AssetName(image->Picture());
      // Counts every assignment reported, even of the same picture, so tests can detect needless
      // redraws.
      ++pictureAssignments_;
    }
  } else if (auto* frame = dynamic_cast<desktop::Frame*>(&control)) {
    value = Number(property == desktop::Property::Left ? frame->Left() : frame->Top());
  } else if (property == desktop::Property::Visible) {
    value = form_->Visible() ? "true" : "false";
  } else if (property == desktop::Property::WindowState) {
    value = std::to_string(form_->WindowState());
  }
  Record(control.DisplayName() + "." + PropertyName(property) + "=" + value);

  if (&control != form_.get()) return;
  // The covers come with the form's first showing, as the real toolkit lays them.
  const bool shows =
      property == desktop::Property::Visible || property == desktop::Property::WindowState;
  if (shows && form_->Visible() && form_->CoverOtherMonitors && !coversLaid_) {
    // Set before Lay, so a change reported while laying does not start a second one.
    coversLaid_ = true;
    covers_.Lay();
  }
  if (property == desktop::Property::Visible && form_->Visible()) {
    // Shown: a form designed maximised takes the screen; a shown form is resized once.
    const int before = clientWidth_;
    UpdateClientSize();
    // A maximised form goes from 445 to the screen width and UpdateClientSize has already raised
    // Resize. If the width did not change, for example because the form was maximised while
    // hidden, it is raised here.
    if (before == clientWidth_) Dispatch([&] { form_->Resize(); });
  } else if (property == desktop::Property::WindowState) {
    UpdateClientSize();
  }
}

// --- the desk's monitors and the covers --------------------------------------

void ScriptedDesktop::SetMonitors(const std::vector<Monitor>& monitors) {
  monitors_ = monitors;
  for (const Monitor& monitor : monitors_) {
    // Without a primary monitor the previous screen size and DPI stay.
    if (!monitor.primary) continue;
    screenWidth = monitor.rect.right - monitor.rect.left;
    screenHeight = monitor.rect.bottom - monitor.rect.top;
    dpi = monitor.dpi;
  }
}

void ScriptedDesktop::ChangeDisplay(const std::vector<Monitor>& monitors) {
  SetMonitors(monitors);
  // Before the first showing there is nothing to lay again; Changed will then use the new list.
  if (coversLaid_) covers_.Lay();
}

void ScriptedDesktop::ClickCover(desktop::Handle cover) {
  const Cover* clicked = CoverOf(cover);
  if (!clicked || clicked->destroyed || !clicked->shown) {
    // A mistake in the test itself, so it is a logic_error and not a PlatformError as from a
    // scripted failure.
    throw std::logic_error("no cover " + std::to_string(cover) + " to click");
  }
  // Shown under the pointer, it takes the click but not activation, and
  // the pointer has not moved.
}

void ScriptedDesktop::RaiseWindow(desktop::Handle window) { ToTop(window); }

void ScriptedDesktop::ToTop(desktop::Handle window) {
  // Removing first keeps each handle in the list once; a handle not yet listed is simply added.
  zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), window), zOrder_.end());
  zOrder_.insert(zOrder_.begin(), window);
}

std::vector<desktop::ScreenRect> ScriptedDesktop::LiveCoverRects() const {
  std::vector<desktop::ScreenRect> rects;
  for (const Cover& cover : coversMade_) {
    if (!cover.destroyed) rects.push_back(cover.rect);
  }
  return rects;
}

// Finds destroyed covers too, and gives null for windows that are not covers. The pointer holds
// only until MakeCover next grows the vector.
Cover* ScriptedDesktop::CoverOf(desktop::Handle handle) {
  for (Cover& cover : coversMade_) {
    if (cover.handle == handle) return &cover;
  }
  return nullptr;
}

void ScriptedDesktop::Activated(desktop::Handle window) {
  activeWindow = window;
  if (Cover* cover = CoverOf(window)) cover->activatedEver = true;
}

std::vector<desktop::Monitor> ScriptedDesktop::ListMonitors() {
  // The cover operations ask ShouldFail directly, so they can fail but do not appear in calls().
  if (ShouldFail("EnumDisplayMonitors")) throw desktop::PlatformError("EnumDisplayMonitors failed");
  std::vector<desktop::Monitor> listed;
  for (const Monitor& monitor : monitors_) listed.push_back({monitor.rect, monitor.primary});
  return listed;
}

desktop::Handle ScriptedDesktop::MakeCover(const desktop::ScreenRect& rect) {
  if (ShouldFail("CreateWindowExA")) throw desktop::PlatformError("CreateWindowExA failed");
  Cover cover;
  // Destroyed covers stay in coversMade_, so handles run 0x3001, 0x3002 and so on without reuse.
  cover.handle = kFirstCover + static_cast<desktop::Handle>(coversMade_.size());
  cover.rect = rect;
  cover.shown = true;
  coversMade_.push_back(cover);
  ToTop(cover.handle);  // made topmost
  return cover.handle;
}

void ScriptedDesktop::MoveCover(desktop::Handle cover, const desktop::ScreenRect& rect) {
  // Shares its failure key with StackCover and the form's own SetWindowPos, so a FailNth count
  // runs across all three. The handle must come from MakeCover.
  if (ShouldFail("SetWindowPos")) throw desktop::PlatformError("SetWindowPos failed");
  CoverOf(cover)->rect = rect;
}

void ScriptedDesktop::StackCover(desktop::Handle cover, desktop::Handle insertAfter) {
  if (ShouldFail("SetWindowPos")) throw desktop::PlatformError("SetWindowPos failed");
  ++CoverOf(cover)->stacks;
  if (insertAfter == desktop::kTopmost) ToTop(cover);
}

desktop::Handle ScriptedDesktop::WindowAbove(desktop::Handle window) {
  if (ShouldFail("GetWindow")) throw desktop::PlatformError("GetWindow failed");
  const auto at = std::find(zOrder_.begin(), zOrder_.end(), window);
  // With zOrder_ {0x3001, 0x1001}, the window above 0x1001 is 0x3001; the top window and an
  // unlisted one give 0.
  return at == zOrder_.begin() || at == zOrder_.end() ? 0 : *(at - 1);
}

// Cannot be scripted to fail because it must not throw. The record is marked, not removed, so
// tests can still inspect it.
void ScriptedDesktop::DestroyCover(desktop::Handle cover) noexcept {
  if (Cover* destroyed = CoverOf(cover)) destroyed->destroyed = true;
  zOrder_.erase(std::remove(zOrder_.begin(), zOrder_.end(), cover), zOrder_.end());
}

}  // namespace fake
