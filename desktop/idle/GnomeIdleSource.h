#pragma once
// GNOME's idle time: mutter's org.gnome.Mutter.IdleMonitor on the session
// bus, which tells a connected client when the session has been idle for a
// time and when input comes again, and gnome-session's idle inhibition
// (org.gnome.SessionManager.IsInhibited), followed by its signals. Only the
// bus's messages wake it: nothing is asked on a timer.
#include <cstdint>
#include <memory>

#include "desktop/idle/IdleSource.h"

namespace desktop::idle {

class GnomeIdleSource : public IdleSource {
 public:
  // nullptr when the session bus or mutter's idle monitor on it is missing
  // (not GNOME: the next source is tried), after a line on stderr when the
  // monitor is there but refuses the watch.
  static std::unique_ptr<GnomeIdleSource> Open(std::uint32_t idleMs);
  ~GnomeIdleSource() override;
  GnomeIdleSource(const GnomeIdleSource&) = delete;
  GnomeIdleSource& operator=(const GnomeIdleSource&) = delete;

  int Fd() const override;
  int MillisToNextCheck() const override;
  void Check(Watcher& watcher) override;

  struct Bus;

 private:
  explicit GnomeIdleSource(std::unique_ptr<Bus> bus);

  std::unique_ptr<Bus> bus_;
};

}  // namespace desktop::idle
