#pragma once
// Runs a handler so that no C++ exception crosses into the system's frames:
// a failure that escaped the handler's own resume is dropped here.
namespace desktop::win32 {

// True when the handler ran to its end.
template <class Handler>
bool Guard(Handler&& handler) noexcept {
  try {
    handler();
    return true;
  } catch (...) {
    return false;
  }
}

}  // namespace desktop::win32
