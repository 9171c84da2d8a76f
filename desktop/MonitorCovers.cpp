/*
 * Keeps one cover window on each monitor that CoverRects picks, reusing windows from one layout to
 * the next. Lay lists the monitors afresh, moves existing covers onto the wanted rectangles, makes
 * the missing ones and destroys the surplus. The handles that remain in covers_ are what Follow
 * restacks and Clear destroys.
 */
#include "desktop/MonitorCovers.h"

#include <algorithm>
#include <cstddef>

namespace desktop {

namespace {

// Right and bottom lie outside, so monitors that only touch do not overlap: one ending at 1920 and
// one starting at 1920 fail 1920 < 1920.
bool Overlap(const ScreenRect& a, const ScreenRect& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool Empty(const ScreenRect& r) { return r.right <= r.left || r.bottom <= r.top; }

}  // namespace

const Monitor* MarkPrimary(std::vector<Monitor>& monitors) {
  if (monitors.empty()) return nullptr;
  auto primary =
      std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
  if (primary == monitors.end()) primary = monitors.begin();
  // Comparing addresses leaves one flag even when several monitors came flagged.
  for (Monitor& monitor : monitors) monitor.primary = &monitor == &*primary;
  return &*primary;
}

std::vector<ScreenRect> CoverRects(const std::vector<Monitor>& monitors) {
  std::vector<ScreenRect> rects;
  const auto primary =
      std::find_if(monitors.begin(), monitors.end(), [](const Monitor& m) { return m.primary; });
  if (primary == monitors.end()) return rects;
  for (const Monitor& monitor : monitors) {
    if (monitor.primary || Empty(monitor.rect) || Overlap(monitor.rect, primary->rect)) continue;
    rects.push_back(monitor.rect);
  }
  return rects;
}

void MonitorCovers::Lay() noexcept {
  std::vector<ScreenRect> wanted;
  try {
    wanted = CoverRects(windows_.ListMonitors());
  } catch (...) {
    Clear();
    return;
  }
  std::vector<Handle> kept;
  try {
    // Reserved before any window is touched, so the push_back below cannot throw and lose the
    // handle of a live cover.
    kept.reserve(wanted.size());
  } catch (...) {
    Clear();
    return;
  }
  std::size_t next = 0;  // the next existing cover to move
  for (const ScreenRect& rect : wanted) {
    Handle cover = 0;
    while (next < covers_.size() && !cover) {
      const Handle existing = covers_[next++];
      try {
        windows_.MoveCover(existing, rect);
        cover = existing;
      } catch (...) {
        // A cover that will not move is given up, and the next existing one is tried for the same
        // rectangle before a new one is made.
        windows_.DestroyCover(existing);
      }
    }
    if (!cover) {
      try {
        cover = windows_.MakeCover(rect);
      } catch (...) {
        continue;
      }
    }
    kept.push_back(cover);
  }
  for (; next < covers_.size(); ++next) windows_.DestroyCover(covers_[next]);
  covers_.swap(kept);
}

bool MonitorCovers::OnTopWith(Handle form, Handle cover) {
  std::size_t steps = 0;
  for (Handle above = windows_.WindowAbove(cover); above; above = windows_.WindowAbove(above)) {
    const bool ours =
        above == form || std::find(covers_.begin(), covers_.end(), above) != covers_.end();
    // At most the form and the other covers can be above: with two covers that is two steps, and a
    // third ends the walk, so a stack that changes meanwhile cannot keep it going.
    if (!ours || ++steps > covers_.size()) return false;
  }
  return true;
}

void MonitorCovers::Follow(Handle form, Handle insertAfter) noexcept {
  for (const Handle cover : covers_) {
    try {
      if (insertAfter == kTopmost && OnTopWith(form, cover)) continue;
      windows_.StackCover(cover, insertAfter);
    } catch (...) {
      // Still covering its monitor, only lower in the stack.
    }
  }
}

void MonitorCovers::Clear() noexcept {
  for (const Handle cover : covers_) windows_.DestroyCover(cover);
  covers_.clear();
}

}  // namespace desktop
