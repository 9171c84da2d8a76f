#pragma once
// Where a backend runs a handler: a failure that escaped the handler's own
// resume ends here, at the event loop, and never crosses into the system's
// frames or ends the program.
namespace desktop {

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

}  // namespace desktop
