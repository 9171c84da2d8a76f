#pragma once
// What mutter's idle monitor reports, told to the watcher. Mutter fires an
// idle watch after every idle period and a user-active watch once, at the
// next input. Each firing of the idle watch is a new idle time: it comes only
// after input and the whole time without any. So it is told as input first,
// then idle, whatever the one-shot user-active watch told or missed (the key
// that ends a saver may be reported before or after the saver's end is seen).
#include "desktop/idle/Watcher.h"

namespace desktop::idle {

class MutterWatches {
 public:
  // The idle watch fired. True when a user-active watch must be added (none
  // is armed or on its way).
  bool IdleFired(Watcher& watcher);
  // The user-active watch fired (it is gone then: mutter's are one-shot).
  void UserActiveFired(Watcher& watcher);
  // Adding the user-active watch failed: the next idle time tries again.
  void UserActiveNotAdded() { activeArmed_ = false; }

 private:
  bool activeArmed_ = false;
};

}  // namespace desktop::idle
