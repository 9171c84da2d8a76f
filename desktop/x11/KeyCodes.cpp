/*
 * Translates X keysyms and modifier bits into the codes the form's key handler expects, with no
 * state kept.
 */
#include "desktop/x11/KeyCodes.h"

#include <X11/X.h>
#include <X11/keysym.h>

#include <type_traits>

namespace desktop::x11 {

static_assert(std::is_same_v<KeySym, unsigned long>, "VirtualKey takes Xlib's KeySym");

std::int16_t VirtualKey(unsigned long keysym) {
  // XK_c is 0x63, so 'A' + 2 gives 0x43, the same as for XK_C.
  if (keysym >= XK_a && keysym <= XK_z) return static_cast<std::int16_t>('A' + (keysym - XK_a));
  if ((keysym >= XK_A && keysym <= XK_Z) || (keysym >= XK_0 && keysym <= XK_9) ||
      keysym == XK_space) {
    return static_cast<std::int16_t>(keysym);
  }
  switch (keysym) {
    case XK_Escape:
      return 0x1B;
    case XK_Return:
      return 0x0D;
    case XK_Tab:
      return 0x09;
    case XK_BackSpace:
      return 0x08;
    default:
      // F1, keysym 0xFFBE, becomes 0x1BE.
      return static_cast<std::int16_t>(0x100 | (keysym & 0xFF));
  }
}

std::int16_t ShiftState(unsigned state) {
  // Ctrl and Alt together give 2 | 4 = 6.
  return static_cast<std::int16_t>(((state & ShiftMask) ? 1 : 0) | ((state & ControlMask) ? 2 : 0) |
                                   ((state & Mod1Mask) ? 4 : 0));
}

}  // namespace desktop::x11
