#pragma once
// The form's mouse icon: the embedded invisible cursor, or one made from
// empty planes when the resource is missing.
#include <windows.h>

namespace desktop::win32 {

class InvisibleCursor {
 public:
  explicit InvisibleCursor(HINSTANCE instance);
  ~InvisibleCursor();
  InvisibleCursor(const InvisibleCursor&) = delete;
  InvisibleCursor& operator=(const InvisibleCursor&) = delete;

  HCURSOR get() const { return cursor_; }

 private:
  HCURSOR cursor_ = nullptr;
};

}  // namespace desktop::win32
