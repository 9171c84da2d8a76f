/*
 * Restacks a form's window through the form's own services; the zero position and size are
 * ignored.
 */
#include "desktop/lib_ontop.h"

namespace lib_ontop {

void SetOnTop(desktop::Form& form, bool onTop) {
  const desktop::Handle insertAfter = onTop ? HWND_TOPMOST : HWND_NOTOPMOST;
  form.os().SetWindowPos(form.hWnd(), insertAfter, 0, 0, 0, 0,
                         SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

}  // namespace lib_ontop
