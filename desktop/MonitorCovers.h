#pragma once
// Black covers over every monitor but the primary, where a form stands alone:
// the rule is here, the windows are the backend's.
#include <cstdint>
#include <vector>

#include "desktop/Services.h"

namespace desktop {

// A rectangle of the virtual screen in physical pixels, right and bottom
// outside it.
struct ScreenRect {
  std::int32_t left = 0;
  std::int32_t top = 0;
  std::int32_t right = 0;
  std::int32_t bottom = 0;
};

inline bool operator==(const ScreenRect& a, const ScreenRect& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// SetWindowPos' HWND_TOPMOST.
constexpr Handle kTopmost = -1;

struct Monitor {
  ScreenRect rect;
  bool primary = false;
};

// What a backend does for the covers; every call throws when it fails.
class CoverWindows {
 public:
  virtual ~CoverWindows() = default;
  virtual std::vector<Monitor> ListMonitors() = 0;
  // Shown at once over rect: black, topmost, without a pointer, never
  // activated by a click, without a taskbar entry.
  virtual Handle MakeCover(const ScreenRect& rect) = 0;
  virtual void MoveCover(Handle cover, const ScreenRect& rect) = 0;
  // Stacks the cover where the form went: insertAfter as SetWindowPos takes it.
  virtual void StackCover(Handle cover, Handle insertAfter) = 0;
  // The nearest shown window above one in the stacking order, 0 when none.
  virtual Handle WindowAbove(Handle window) = 0;
  virtual void DestroyCover(Handle cover) noexcept = 0;
};

class MonitorCovers {
 public:
  explicit MonitorCovers(CoverWindows& windows) : windows_(windows) {}
  ~MonitorCovers() { Clear(); }
  MonitorCovers(const MonitorCovers&) = delete;
  MonitorCovers& operator=(const MonitorCovers&) = delete;

  // Covers the monitors of the current layout, moving the covers there are.
  // A layout that cannot be listed leaves none; a cover that cannot be made
  // leaves its monitor as it was.
  void Lay() noexcept;
  // After the form's window was stacked at insertAfter. Put on top, a cover
  // with nothing but the form and covers above it is left alone, so a
  // refresh that finds the desk as it was stacks nothing.
  void Follow(Handle form, Handle insertAfter) noexcept;
  void Clear() noexcept;
  const std::vector<Handle>& covers() const { return covers_; }

 private:
  bool OnTopWith(Handle form, Handle cover);

  CoverWindows& windows_;
  std::vector<Handle> covers_;
};

// The primary monitor: the one flagged, else the first listed (an X server
// with no primary set flags none). Flags it and clears any later flag;
// nullptr for an empty list.
const Monitor* MarkPrimary(std::vector<Monitor>& monitors);

// The rectangles to cover: every monitor apart from the primary and any
// monitor that overlaps it (a mirror), whose cover would hide the form.
// None without a primary.
std::vector<ScreenRect> CoverRects(const std::vector<Monitor>& monitors);

}  // namespace desktop
