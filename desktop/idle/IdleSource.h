#pragma once
// One idle source as the watcher's loop sees it: a descriptor to wait on, a
// time to look again, and what it has learnt told to the watcher.
#include "desktop/idle/Watcher.h"

namespace desktop::idle {

class IdleSource {
 public:
  virtual ~IdleSource() = default;
  // The descriptor whose input the source reads; -1 when it has none.
  virtual int Fd() const = 0;
  // Milliseconds until the source must look again by itself; -1: never.
  virtual int MillisToNextCheck() const = 0;
  // Its descriptor has input, or the time to look has come.
  virtual void Check(Watcher& watcher) = 0;
};

}  // namespace desktop::idle
