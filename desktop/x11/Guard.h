#pragma once
// A handler's failure ends at the event loop, not the program.
#include <utility>

namespace desktop::x11 {

// Runs the function; true when it returned normally.
template <class F>
bool Guard(F&& function) {
  try {
    std::forward<F>(function)();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace desktop::x11
