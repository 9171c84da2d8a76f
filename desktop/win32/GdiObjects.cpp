/*
 * Keeps one process-wide atomic count of live objects that the wrappers raise on creation and
 * lower on successful deletion.
 */
#include "desktop/win32/GdiObjects.h"

#include <atomic>

namespace desktop::win32 {

namespace {
std::atomic<long> liveObjects{0};
}  // namespace

long LiveGdiObjects() { return liveObjects.load(); }

namespace detail {
void CountCreated() { ++liveObjects; }
void CountDeleted() { --liveObjects; }
}  // namespace detail

MemoryDc::MemoryDc() : dc_(CreateCompatibleDC(nullptr)) {
  if (dc_) detail::CountCreated();
}

MemoryDc::~MemoryDc() {
  if (!dc_) return;
  Restore();
  if (DeleteDC(dc_)) detail::CountDeleted();
}

void MemoryDc::Select(HBITMAP bitmap) {
  HGDIOBJ previous = SelectObject(dc_, bitmap);
  // Only the first selection saves the previous object, so several Select calls in a row still
  // restore the DC's own bitmap.
  if (!original_) original_ = previous;
}

void MemoryDc::Restore() {
  if (dc_ && original_) SelectObject(dc_, original_);
}

}  // namespace desktop::win32
