/*
 * Connects to the Wayland compositor and turns its idle notification into calls on a Watcher. Open
 * binds the seat and the notifier during one roundtrip, then asks for a notification after idleMs.
 * From then on the poll loop waits on Fd, and Check reads and dispatches what arrived, so Idled
 * and Resumed run inside Check. All of them share one heap-allocated Connection, whose address the
 * C listeners keep as their data pointer.
 */
#include "desktop/idle/WaylandIdleSource.h"

#include <poll.h>
#include <wayland-client.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "ext-idle-notify-v1-client-protocol.h"

namespace desktop::idle {

struct WaylandIdleSource::Connection {
  wl_display* display = nullptr;
  wl_registry* registry = nullptr;
  wl_seat* seat = nullptr;
  ext_idle_notifier_v1* notifier = nullptr;
  ext_idle_notification_v1* notification = nullptr;
  Watcher* watcher = nullptr;  // set while Check dispatches, the only time events come
  // Objects go before the display, since destroying a proxy still uses its connection. Each test
  // lets Open return early with only some of them made.
  ~Connection() {
    if (notification) ext_idle_notification_v1_destroy(notification);
    if (notifier) ext_idle_notifier_v1_destroy(notifier);
    if (seat) wl_seat_destroy(seat);
    if (registry) wl_registry_destroy(registry);
    if (display) wl_display_disconnect(display);
  }
};

namespace {

using Connection = WaylandIdleSource::Connection;

// Runs once for each global the compositor announces, inside Open's roundtrip. Both binds ask for
// version 1, so only that version's requests and events may be used.
void Global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t) {
  auto* wayland = static_cast<Connection*>(data);
  // The first seat: desks have one, and the notification needs one to count input on.
  if (std::strcmp(interface, wl_seat_interface.name) == 0 && !wayland->seat) {
    wayland->seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
  } else if (std::strcmp(interface, ext_idle_notifier_v1_interface.name) == 0) {
    wayland->notifier = static_cast<ext_idle_notifier_v1*>(
        wl_registry_bind(registry, name, &ext_idle_notifier_v1_interface, 1));
  }
}

void GlobalRemove(void*, wl_registry*, std::uint32_t) {}

const wl_registry_listener kRegistry = {Global, GlobalRemove};

void Idled(void* data, ext_idle_notification_v1*) {
  // Without a watcher the event is dropped, as there is nobody to tell outside Check.
  if (Watcher* watcher = static_cast<Connection*>(data)->watcher) watcher->Idle();
}

void Resumed(void* data, ext_idle_notification_v1*) {
  if (Watcher* watcher = static_cast<Connection*>(data)->watcher) watcher->Active();
}

const ext_idle_notification_v1_listener kNotification = {Idled, Resumed};

}  // namespace

std::unique_ptr<WaylandIdleSource> WaylandIdleSource::Open(std::uint32_t idleMs) {
  const char* name = std::getenv("WAYLAND_DISPLAY");
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  // libwayland would say so itself, on a line of its own.
  if (name && *name && *name != '/' && !(runtime && *runtime)) {
    std::fprintf(stderr,
                 "binaryledclock: no idle source: XDG_RUNTIME_DIR is not set, where the "
                 "Wayland display \"%s\" is\n",
                 name);
    return nullptr;
  }
  auto wayland = std::make_unique<Connection>();
  wayland->display = wl_display_connect(nullptr);
  if (!wayland->display) {
    std::fprintf(stderr,
                 "binaryledclock: no idle source: cannot connect to Wayland display \"%s\"\n",
                 name ? name : "");
    return nullptr;
  }
  wayland->registry = wl_display_get_registry(wayland->display);
  wl_registry_add_listener(wayland->registry, &kRegistry, wayland.get());
  // Once the roundtrip returns, the globals present at connection have reached Global, so a null
  // seat or notifier means it was not offered.
  if (wl_display_roundtrip(wayland->display) < 0) {
    std::fprintf(stderr, "binaryledclock: no idle source: the Wayland compositor went away\n");
    return nullptr;
  }
  if (!wayland->notifier || !wayland->seat) {
    // XWayland's idle time would see only the input of X programs.
    std::fprintf(stderr, "binaryledclock: no idle source: this Wayland compositor offers no %s\n",
                 wayland->notifier ? "seat" : "ext_idle_notifier_v1");
    return nullptr;
  }
  wayland->notification =
      ext_idle_notifier_v1_get_idle_notification(wayland->notifier, idleMs, wayland->seat);
  ext_idle_notification_v1_add_listener(wayland->notification, &kNotification, wayland.get());
  // libwayland buffers requests; the flush sends this one, and the compositor counts no idle time
  // for us before it arrives.
  if (wl_display_flush(wayland->display) < 0) {
    std::fprintf(stderr, "binaryledclock: no idle source: the Wayland compositor went away\n");
    return nullptr;
  }
  // Moving the pointer leaves the Connection where it is, so the listeners' data stays valid.
  return std::unique_ptr<WaylandIdleSource>(new WaylandIdleSource(std::move(wayland)));
}

WaylandIdleSource::WaylandIdleSource(std::unique_ptr<Connection> connection)
    : wayland_(std::move(connection)) {}

WaylandIdleSource::~WaylandIdleSource() = default;

int WaylandIdleSource::Fd() const { return wl_display_get_fd(wayland_->display); }

void WaylandIdleSource::Check(Watcher& watcher) {
  wl_display* display = wayland_->display;
  // A nonzero result means events are already queued; they are dispatched below before more are
  // read.
  bool lost = false;
  // Reads only what has come: the first Check runs before any poll.
  if (wl_display_prepare_read(display) == 0) {
    pollfd ready = {Fd(), POLLIN, 0};
    if (poll(&ready, 1, 0) > 0) {
      lost = wl_display_read_events(display) < 0;
    } else {
      // A prepared read must end in a read or a cancel, or later readers would wait on it.
      wl_display_cancel_read(display);
    }
  }
  wayland_->watcher = &watcher;
  // After a failed read, neither dispatch nor flush is tried.
  lost = lost || wl_display_dispatch_pending(display) < 0;
  wayland_->watcher = nullptr;
  // EAGAIN only means the socket is full; the rest stays buffered for a later flush.
  lost = lost || (wl_display_flush(display) < 0 && errno != EAGAIN);
  if (lost) {
    std::fprintf(stderr, "binaryledclock: the Wayland compositor went away\n");
    watcher.SourceLost();
  }
}

}  // namespace desktop::idle
