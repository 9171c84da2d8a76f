#pragma once
// A key press as Form1::KeyDown takes it, in the Windows toolkit's codes: the
// saver's own run hands it every key the window receives. The types are
// Xlib's (KeySym is an unsigned long) without its header, whose None would
// meet other code's.
#include <cstdint>

namespace desktop::x11 {

// Letters as their capitals, digits and space as themselves, Escape, Return,
// Tab and BackSpace as Windows codes them. The form ends on any key, so every
// other key gets 0x100 plus the keysym's low byte: never 0, which would say
// the key was consumed.
std::int16_t VirtualKey(unsigned long keysym);

// KeyDown's Shift argument from an X event's state: 1 Shift, 2 Ctrl, 4 Alt
// (Mod1); the locks and the buttons add nothing.
std::int16_t ShiftState(unsigned state);

}  // namespace desktop::x11
