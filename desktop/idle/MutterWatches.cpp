/*
 * Relays watch firings to the watcher and tracks the one-shot user-active watch.
 */
#include "desktop/idle/MutterWatches.h"

namespace desktop::idle {

bool MutterWatches::IdleFired(Watcher& watcher) {
  watcher.Active();
  watcher.Idle();
  if (activeArmed_) return false;
  // Set before the caller's add is answered, so another firing requests no duplicate.
  activeArmed_ = true;
  return true;
}

void MutterWatches::UserActiveFired(Watcher& watcher) {
  activeArmed_ = false;
  watcher.Active();
}

}  // namespace desktop::idle
