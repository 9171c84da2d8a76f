#pragma once
// The X server's idle time (MIT-SCREEN-SAVER), for desks without an idle tool
// of their own. It is asked for, never told, so IdleClock says when.
#include <cstdint>
#include <memory>

#include "desktop/idle/IdleClock.h"
#include "desktop/idle/IdleSource.h"

namespace desktop::idle {

class XIdleSource : public IdleSource {
 public:
  // nullptr, after a line on stderr, when the display or its extension is
  // missing. onLost runs when the connection breaks inside Xlib, and must not
  // return (Xlib ends the process after it).
  static std::unique_ptr<XIdleSource> Open(std::uint32_t idleMs, void (*onLost)());
  ~XIdleSource() override;
  XIdleSource(const XIdleSource&) = delete;
  XIdleSource& operator=(const XIdleSource&) = delete;

  int Fd() const override;
  int MillisToNextCheck() const override;
  void Check(Watcher& watcher) override;

 private:
  struct Connection;
  XIdleSource(std::unique_ptr<Connection> connection, std::uint32_t idleMs);

  std::unique_ptr<Connection> x_;
  IdleClock clock_;
  std::int64_t nextCheckMs_ = 0;  // on the steady clock
};

}  // namespace desktop::idle
