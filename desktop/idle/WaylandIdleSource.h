#pragma once
// A Wayland compositor's idle notification (ext_idle_notifier_v1: KDE Plasma,
// sway, labwc, ...), the one that respects idle inhibitors, so a playing video
// keeps it from firing. The compositor tells; nothing is asked, and the
// watcher wakes only for its events.
#include <cstdint>
#include <memory>

#include "desktop/idle/IdleSource.h"

namespace desktop::idle {

class WaylandIdleSource : public IdleSource {
 public:
  // nullptr, after a line on stderr, when the display cannot be reached or
  // its compositor offers no ext_idle_notifier_v1 or no seat.
  static std::unique_ptr<WaylandIdleSource> Open(std::uint32_t idleMs);
  ~WaylandIdleSource() override;
  WaylandIdleSource(const WaylandIdleSource&) = delete;
  WaylandIdleSource& operator=(const WaylandIdleSource&) = delete;

  int Fd() const override;
  int MillisToNextCheck() const override { return -1; }
  void Check(Watcher& watcher) override;

  struct Connection;  // public for the protocol's C callbacks

 private:
  explicit WaylandIdleSource(std::unique_ptr<Connection> connection);

  std::unique_ptr<Connection> wayland_;
};

}  // namespace desktop::idle
