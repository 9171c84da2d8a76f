#pragma once
// Owning wrappers for the GDI objects the backend creates, with a live count:
// Wine's GetGuiResources is a stub, so the saver counts its own.
#include <windows.h>

#include <utility>

namespace desktop::win32 {

// GDI objects created by the backend and not yet deleted.
long LiveGdiObjects();

namespace detail {
void CountCreated();
void CountDeleted();
}  // namespace detail

// A bitmap, brush, pen or other object released with DeleteObject.
template <class H>
class GdiObject {
 public:
  GdiObject() = default;
  explicit GdiObject(H handle) : handle_(handle) {
    if (handle_) detail::CountCreated();
  }
  ~GdiObject() { reset(); }
  GdiObject(GdiObject&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  GdiObject& operator=(GdiObject&& other) noexcept {
    if (this != &other) {
      reset();
      handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
  }
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  H get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }
  void reset() {
    if (handle_) {
      // A failed delete (still selected somewhere) stays counted: a leak shows.
      if (DeleteObject(handle_)) detail::CountDeleted();
      handle_ = nullptr;
    }
  }

 private:
  H handle_ = nullptr;
};

using Bitmap = GdiObject<HBITMAP>;

// A memory device context (DeleteDC), restoring the bitmap it was made with.
class MemoryDc {
 public:
  MemoryDc();
  ~MemoryDc();
  MemoryDc(const MemoryDc&) = delete;
  MemoryDc& operator=(const MemoryDc&) = delete;

  HDC get() const { return dc_; }
  // Selects a bitmap for the next blit; the DC keeps no ownership.
  void Select(HBITMAP bitmap);
  // Puts the DC's own bitmap back, so no bitmap of ours stays selected.
  void Restore();

 private:
  HDC dc_ = nullptr;
  HGDIOBJ original_ = nullptr;
};

}  // namespace desktop::win32
