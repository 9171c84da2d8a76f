#include "desktop/win32/FormHost.h"

#include "desktop/Guard.h"
#include "desktop/TimerPhase.h"
#include "desktop/win32/Dpi.h"
#include "desktop/win32/GdiCountFile.h"
#include "desktop/win32/Geometry.h"
#include "desktop/win32/Win32Services.h"

namespace desktop::win32 {

namespace {

constexpr char kWindowClass[] = "BinaryLedClockForm";
constexpr UINT_PTR kGdiCountTimer = 0xB1C0;  // far above the form's timers, numbered from 1
constexpr int kCentreScreen = 2;
constexpr int kMinimized = 1;

int ShiftBit(int held, int bit) { return GetKeyState(held) < 0 ? bit : 0; }

// Milliseconds since 1601: a whole number of seconds before the epoch, so the
// boundaries of its seconds are the wall clock's.
long long WallClockMs() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const ULONGLONG ticks = (static_cast<ULONGLONG>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return static_cast<long long>(ticks / 10000);
}

// A tick this close to its boundary leaves the timer running as it is.
constexpr long long kRearmSlackMs = 1;

// Arms (or re-arms) a timer, asking Windows not to fold it into a later one.
UINT Arm(HWND window, UINT_PTR id, long long waitMs) {
  const UINT wait = static_cast<UINT>(waitMs);
  if (!SetCoalescableTimer(window, id, wait, nullptr, TIMERV_NO_COALESCING)) {
    SetTimer(window, id, wait, nullptr);
  }
  return wait;
}

}  // namespace

FormHost::FormHost(HINSTANCE instance, desktop::Form& form)
    : instance_(instance),
      form_(form),
      lamps_(instance),
      cursor_(instance),
      coverWindows_(instance, cursor_.get()),
      covers_(coverWindows_) {}

FormHost::~FormHost() {
  if (window_) {
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
  }
}

bool FormHost::Create() {
  WNDCLASSEXA windowClass{};
  windowClass.cbSize = sizeof windowClass;
  // No CS_HREDRAW/CS_VREDRAW: a resize re-centres the panel, which invalidates what moved.
  // CS_OWNDC: one device context for the window's life, so drawing a lamp makes none.
  windowClass.style = CS_OWNDC;
  windowClass.lpfnWndProc = &FormHost::WindowProc;
  windowClass.hInstance = instance_;
  windowClass.hCursor = cursor_.get();
  windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
  windowClass.lpszClassName = kWindowClass;
  if (!RegisterClassExA(&windowClass) && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
    return false;
  }

  // The design size until shown maximised; start-up position 2 centres it on the screen.
  const int systemDpi = WindowDpi(nullptr);
  const int width = TwipsToPixels(form_.DesignWidth, systemDpi);
  const int height = TwipsToPixels(form_.DesignHeight, systemDpi);
  int left = 0, top = 0;
  if (form_.StartUpPosition == kCentreScreen) {
    RECT work{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    left = work.left + (work.right - work.left - width) / 2;
    top = work.top + (work.bottom - work.top - height) / 2;
  }

  const DWORD style = WS_POPUP | WS_CLIPCHILDREN;
  const DWORD exStyle = form_.ShowInTaskbar ? WS_EX_APPWINDOW : WS_EX_TOOLWINDOW;
  window_ = CreateWindowExA(exStyle, kWindowClass, form_.Caption.c_str(), style, left, top, width,
                            height, nullptr, nullptr, instance_, this);
  if (!window_) return false;
  dpi_ = WindowDpi(window_);
  Guard([&] { lamps_.Prepare(dpi_); });
  RECT client;
  GetClientRect(window_, &client);
  clientPixels_ = {client.right, client.bottom};
  clientDpi_ = dpi_;
  return true;
}

void FormHost::StartTimers() {
  if (!window_) return;
  for (desktop::Control* control : form_.Controls()) {
    auto* timer = dynamic_cast<desktop::Timer*>(control);
    if (!timer || !timer->Enabled || timer->Interval <= 0) continue;
    timers_.push_back(timer);
    // A timer on the wall clock's boundaries is re-armed at a tick for the
    // time to the next boundary, so Windows' drift never adds up; any other
    // keeps Windows' own steady beat.
    const long long wait = desktop::OnWallClockBoundaries(timer->Interval)
                               ? desktop::MillisToNextTick(WallClockMs(), timer->Interval)
                               : timer->Interval;
    armedMs_.push_back(Arm(window_, timers_.size(), wait));
  }
  if (*GdiCountFile()) {
    WriteGdiCount(GdiCountFile());
    SetTimer(window_, kGdiCountTimer, kGdiCountPeriodMs, nullptr);
  }
}

void FormHost::RaiseLoad() {
  loadStarted_ = true;
  Guard([&] { form_.Load(); });
}

Handle FormHost::WindowHandle() const { return FromHwnd(window_); }

double FormHost::ClientWidthTwips() const {
  RECT client{0, 0, 0, 0};
  if (window_) GetClientRect(window_, &client);
  return PixelsToTwips(client.right - client.left, dpi_);
}

double FormHost::ClientHeightTwips() const {
  RECT client{0, 0, 0, 0};
  if (window_) GetClientRect(window_, &client);
  return PixelsToTwips(client.bottom - client.top, dpi_);
}

void FormHost::Setting(desktop::Control& control, desktop::Property property) {
  if (property != desktop::Property::Left && property != desktop::Property::Top) return;
  if (auto* frame = dynamic_cast<desktop::Frame*>(&control)) frameBefore_ = FrameRect(*frame);
}

void FormHost::Changed(desktop::Control& control, desktop::Property property) {
  if (!window_) return;
  if (&control == &form_) {
    if (property == desktop::Property::Visible || property == desktop::Property::WindowState) {
      ShowForState();
      if (form_.CoverOtherMonitors && form_.Visible() && !coversLaid_) {
        coversLaid_ = true;
        covers_.Lay();
      }
    }
    return;
  }
  if (auto* frame = dynamic_cast<desktop::Frame*>(&control)) {
    if (property != desktop::Property::Left && property != desktop::Property::Top) return;
    const RECT after = FrameRect(*frame);
    InvalidateRect(window_, &frameBefore_, FALSE);
    InvalidateRect(window_, &after, FALSE);
    return;
  }
  if (auto* image = dynamic_cast<desktop::Image*>(&control)) {
    // Only that lamp is drawn, at once; a tag write changes nothing on screen.
    if (property == desktop::Property::Picture) DrawImage(*image);
  }
}

void FormHost::ShowForState() {
  if (!form_.Visible()) {
    ShowWindow(window_, SW_HIDE);
    return;
  }
  switch (form_.WindowState()) {
    case desktop::kMaximized:
      ShowWindow(window_, SW_SHOWMAXIMIZED);
      break;
    case kMinimized:
      ShowWindow(window_, SW_SHOWMINIMIZED);
      break;
    default:
      ShowWindow(window_, IsZoomed(window_) || IsIconic(window_) ? SW_RESTORE : SW_SHOW);
  }
}

LRESULT CALLBACK FormHost::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
    auto* host = static_cast<FormHost*>(create->lpCreateParams);
    host->window_ = window;
    SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(host));
  }
  auto* host = reinterpret_cast<FormHost*>(GetWindowLongPtrA(window, GWLP_USERDATA));
  if (!host) return DefWindowProcA(window, message, wParam, lParam);
  LRESULT result = 0;
  // No C++ exception may unwind through the system's frames.
  if (Guard([&] { result = host->OnMessage(message, wParam, lParam); })) return result;
  return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT FormHost::OnMessage(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_TIMER:
      Timer(wParam);
      return 0;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      if (KeyConsumed(wParam)) return 0;
      break;
    case WM_SETCURSOR:
      if (LOWORD(lParam) == HTCLIENT) {
        SetCursor(cursor_.get());
        return TRUE;
      }
      break;
    case WM_ERASEBKGND:
      return 1;  // WM_PAINT fills the black itself
    case WM_PAINT:
      Paint();
      return 0;
    case WM_SIZE:
      SizeChanged();
      return 0;
    case WM_GETMINMAXINFO:
      FillMonitor(*reinterpret_cast<MINMAXINFO*>(lParam));
      return 0;
    case WM_DISPLAYCHANGE:
      if (coversLaid_) covers_.Lay();
      break;
    case WM_DPICHANGED:
      DpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
      return 0;
    case WM_DESTROY:
      window_ = nullptr;
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window_, message, wParam, lParam);
}

bool FormHost::KeyConsumed(WPARAM virtualKey) {
  if (!form_.KeyPreview) return false;
  std::int16_t keyCode = static_cast<std::int16_t>(virtualKey);
  const auto shift = static_cast<std::int16_t>(ShiftBit(VK_SHIFT, 1) | ShiftBit(VK_CONTROL, 2) |
                                               ShiftBit(VK_MENU, 4));
  Guard([&] { form_.KeyDown(keyCode, shift); });
  return keyCode == 0;
}

void FormHost::Timer(UINT_PTR id) {
  if (id == kGdiCountTimer) {
    WriteGdiCount(GdiCountFile());
    return;
  }
  if (id == 0 || id > timers_.size()) return;
  desktop::Timer* timer = timers_[id - 1];
  if (desktop::OnWallClockBoundaries(timer->Interval)) {
    // Windows' timers are periodic: one that ticks on time is left as it is
    // (re-arming costs a call to the system at every tick), one off its
    // boundary, or still at the period of a correction, is armed anew.
    const long long wait = desktop::MillisToNextTick(WallClockMs(), timer->Interval);
    UINT& armed = armedMs_[id - 1];
    if (wait < armed - kRearmSlackMs || wait > armed + kRearmSlackMs) {
      armed = Arm(window_, id, wait);
    }
  }
  if (timer->Enabled && timer->OnTimer) Guard([&] { timer->OnTimer(); });
}

void FormHost::SizeChanged() {
  RECT client;
  GetClientRect(window_, &client);
  const SIZE now{client.right, client.bottom};
  if (now.cx == clientPixels_.cx && now.cy == clientPixels_.cy && dpi_ == clientDpi_) return;
  clientPixels_ = now;
  clientDpi_ = dpi_;
  if (loadStarted_) Guard([&] { form_.Resize(); });
}

void FormHost::DpiChanged(int dpi, const RECT& suggested) {
  dpi_ = dpi > 0 ? dpi : WindowDpi(window_);
  Guard([&] { lamps_.Prepare(dpi_); });
  if (IsZoomed(window_)) {
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoA(MonitorFromRect(&suggested, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& area = monitor.rcMonitor;
    SetWindowPos(window_, nullptr, area.left, area.top, area.right - area.left,
                 area.bottom - area.top, SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The same pixels at another DPI are another size in twips.
  SizeChanged();
  InvalidateRect(window_, nullptr, FALSE);
}

void FormHost::FillMonitor(MINMAXINFO& limits) const {
  // Maximised means the whole monitor, taskbar included; positions count from the work area.
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoA(MonitorFromWindow(window_, MONITOR_DEFAULTTONEAREST), &monitor)) return;
  const RECT& full = monitor.rcMonitor;
  const RECT& work = monitor.rcWork;
  limits.ptMaxPosition = {full.left - work.left, full.top - work.top};
  limits.ptMaxSize = {full.right - full.left, full.bottom - full.top};
  limits.ptMaxTrackSize = limits.ptMaxSize;
}

}  // namespace desktop::win32
