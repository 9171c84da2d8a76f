#include "desktop/idle/GnomeIdleSource.h"

#include <systemd/sd-bus.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>

#include "desktop/idle/MutterWatches.h"

namespace desktop::idle {

namespace {

constexpr const char* kDBus = "org.freedesktop.DBus";
constexpr const char* kDBusPath = "/org/freedesktop/DBus";
constexpr const char* kMonitor = "org.gnome.Mutter.IdleMonitor";
constexpr const char* kMonitorPath = "/org/gnome/Mutter/IdleMonitor/Core";
constexpr const char* kSession = "org.gnome.SessionManager";
constexpr const char* kSessionPath = "/org/gnome/SessionManager";
// gnome-session's inhibition flags (Inhibit, IsInhibited): the one for idle.
constexpr std::uint32_t kInhibitIdle = 8;

// The unique name that owns `name` now; "" for none.
std::string OwnerOf(sd_bus* bus, const char* name) {
  sd_bus_error error{};  // SD_BUS_ERROR_NULL, which is a C compound literal
  sd_bus_message* reply = nullptr;
  std::string owner;
  const char* unique = nullptr;
  if (sd_bus_call_method(bus, kDBus, kDBusPath, kDBus, "GetNameOwner", &error, &reply, "s", name) >=
          0 &&
      sd_bus_message_read(reply, "s", &unique) >= 0 && unique) {
    owner = unique;
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return owner;
}

}  // namespace

struct GnomeIdleSource::Bus {
  sd_bus* bus = nullptr;
  // Signals are taken only from these connections: anyone on the bus may
  // send one.
  std::string monitor, session;
  std::uint32_t idleWatch = 0, activeWatch = 0;
  MutterWatches watches;
  // Only the newest question about the inhibition is answered; an older
  // answer may be stale.
  sd_bus_slot* inhibitQuery = nullptr;
  bool asked = false;          // the first question goes with the first Check
  Watcher* watcher = nullptr;  // during Check, when the bus's callbacks run
  bool lost = false;

  ~Bus() {
    sd_bus_slot_unref(inhibitQuery);
    sd_bus_flush_close_unref(bus);
  }

  void Lose(const char* why) {
    if (lost) return;
    std::fprintf(stderr, "binaryledclock: %s\n", why);
    lost = true;
    watcher->SourceLost();
  }

  // Whether gnome-session inhibits idle now; without it, nothing is inhibited.
  void AskInhibited() {
    inhibitQuery = sd_bus_slot_unref(inhibitQuery);
    if (session.empty()) {
      watcher->Inhibited(false);
      return;
    }
    if (sd_bus_call_method_async(bus, &inhibitQuery, session.c_str(), kSessionPath, kSession,
                                 "IsInhibited", InhibitedAnswer, this, "u", kInhibitIdle) < 0) {
      watcher->Inhibited(false);
    }
  }

  static int InhibitedAnswer(sd_bus_message* reply, void* self, sd_bus_error*) {
    Bus& b = *static_cast<Bus*>(self);
    b.inhibitQuery = sd_bus_slot_unref(b.inhibitQuery);
    int inhibited = 0;
    // An error (a session manager that does not answer) inhibits nothing.
    if (sd_bus_message_is_method_error(reply, nullptr) ||
        sd_bus_message_read(reply, "b", &inhibited) < 0) {
      inhibited = 0;
    }
    b.watcher->Inhibited(inhibited != 0);
    return 0;
  }

  void AddUserActiveWatch() {
    if (sd_bus_call_method_async(bus, nullptr, monitor.c_str(), kMonitorPath, kMonitor,
                                 "AddUserActiveWatch", UserActiveAdded, this, "") < 0) {
      watches.UserActiveNotAdded();
    }
  }

  static int UserActiveAdded(sd_bus_message* reply, void* self, sd_bus_error*) {
    Bus& b = *static_cast<Bus*>(self);
    std::uint32_t id = 0;
    if (sd_bus_message_is_method_error(reply, nullptr) ||
        sd_bus_message_read(reply, "u", &id) < 0) {
      b.watches.UserActiveNotAdded();
      return 0;
    }
    b.activeWatch = id;
    return 0;
  }

  static int WatchFired(sd_bus_message* message, void* self, sd_bus_error*) {
    Bus& b = *static_cast<Bus*>(self);
    const char* sender = sd_bus_message_get_sender(message);
    std::uint32_t id = 0;
    if (!sender || sender != b.monitor || sd_bus_message_read(message, "u", &id) < 0) return 0;
    if (id == b.idleWatch) {
      if (b.watches.IdleFired(*b.watcher)) b.AddUserActiveWatch();
    } else if (id != 0 && id == b.activeWatch) {
      b.activeWatch = 0;
      b.watches.UserActiveFired(*b.watcher);
    }
    return 0;
  }

  // Inhibitors come and go; gnome-session also announces the new set of
  // inhibited actions as a property change. Either way the question is asked again.
  static int SessionChanged(sd_bus_message* message, void* self, sd_bus_error*) {
    Bus& b = *static_cast<Bus*>(self);
    const char* sender = sd_bus_message_get_sender(message);
    if (sender && sender == b.session) b.AskInhibited();
    return 0;
  }

  static int OwnerChanged(sd_bus_message* message, void* self, sd_bus_error*) {
    Bus& b = *static_cast<Bus*>(self);
    const char* sender = sd_bus_message_get_sender(message);
    const char *name = nullptr, *before = nullptr, *now = nullptr;
    if (!sender || std::string(sender) != kDBus ||
        sd_bus_message_read(message, "sss", &name, &before, &now) < 0) {
      return 0;
    }
    if (std::string(name) == kMonitor) {
      // Its watches went with it: nothing would ever fire again.
      if (b.monitor != now) b.Lose("mutter's idle monitor went away");
    } else if (std::string(name) == kSession) {
      b.session = now;
      b.AskInhibited();
    }
    return 0;
  }
};

std::unique_ptr<GnomeIdleSource> GnomeIdleSource::Open(std::uint32_t idleMs) {
  auto b = std::make_unique<Bus>();
  if (sd_bus_open_user(&b->bus) < 0) return nullptr;
  b->monitor = OwnerOf(b->bus, kMonitor);
  if (b->monitor.empty()) return nullptr;  // not GNOME

  // The matches before the first question, so that no change falls between.
  const std::string owners = std::string("type='signal',sender='") + kDBus + "',path='" +
                             kDBusPath + "',interface='" + kDBus +
                             "',member='NameOwnerChanged',arg0='";
  const std::string session = std::string("type='signal',sender='") + kSession + "',path='" +
                              kSessionPath + "',interface='";
  const std::string rules[] = {
      owners + kMonitor + "'",
      owners + kSession + "'",
      std::string("type='signal',sender='") + kMonitor + "',path='" + kMonitorPath +
          "',interface='" + kMonitor + "',member='WatchFired'",
      session + kSession + "',member='InhibitorAdded'",
      session + kSession + "',member='InhibitorRemoved'",
      session + "org.freedesktop.DBus.Properties',member='PropertiesChanged',arg0='" + kSession +
          "'",
  };
  const sd_bus_message_handler_t handlers[] = {Bus::OwnerChanged,   Bus::OwnerChanged,
                                               Bus::WatchFired,     Bus::SessionChanged,
                                               Bus::SessionChanged, Bus::SessionChanged};
  for (std::size_t i = 0; i < std::size(rules); ++i) {
    // Floating: the matches live as long as the connection.
    if (sd_bus_add_match(b->bus, nullptr, rules[i].c_str(), handlers[i], b.get()) < 0) {
      std::fprintf(stderr, "binaryledclock: no idle source: the session bus refuses a match\n");
      return nullptr;
    }
  }
  // Read again: the monitor may have changed hands before the match was made.
  b->monitor = OwnerOf(b->bus, kMonitor);
  b->session = OwnerOf(b->bus, kSession);

  sd_bus_error error{};  // SD_BUS_ERROR_NULL, which is a C compound literal
  sd_bus_message* reply = nullptr;
  const int added =
      sd_bus_call_method(b->bus, b->monitor.c_str(), kMonitorPath, kMonitor, "AddIdleWatch", &error,
                         &reply, "t", static_cast<std::uint64_t>(idleMs));
  if (added < 0 || sd_bus_message_read(reply, "u", &b->idleWatch) < 0) {
    std::fprintf(stderr, "binaryledclock: no idle source: mutter's idle monitor refuses: %s\n",
                 error.message ? error.message : "no answer");
    sd_bus_message_unref(reply);
    sd_bus_error_free(&error);
    return nullptr;
  }
  sd_bus_message_unref(reply);
  sd_bus_error_free(&error);
  return std::unique_ptr<GnomeIdleSource>(new GnomeIdleSource(std::move(b)));
}

GnomeIdleSource::GnomeIdleSource(std::unique_ptr<Bus> bus) : bus_(std::move(bus)) {}

GnomeIdleSource::~GnomeIdleSource() = default;

int GnomeIdleSource::Fd() const { return sd_bus_get_fd(bus_->bus); }

int GnomeIdleSource::MillisToNextCheck() const {
  // Only a question the bus has not yet answered sets a time (its timeout);
  // a message already read waits in the queue with a time of 0.
  std::uint64_t at = 0;
  if (sd_bus_get_timeout(bus_->bus, &at) < 0 || at == UINT64_MAX) return -1;
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  const std::uint64_t nowUs = static_cast<std::uint64_t>(now.tv_sec) * 1000000u +
                              static_cast<std::uint64_t>(now.tv_nsec) / 1000u;
  if (at <= nowUs) return 0;
  return static_cast<int>(std::min<std::uint64_t>((at - nowUs + 999) / 1000, 1 << 30));
}

void GnomeIdleSource::Check(Watcher& watcher) {
  Bus& b = *bus_;
  b.watcher = &watcher;
  if (!b.asked) {
    b.asked = true;
    b.AskInhibited();
  }
  int r = 0;
  while (!b.lost && (r = sd_bus_process(b.bus, nullptr)) > 0) {
  }
  if (!b.lost && (r < 0 || sd_bus_is_open(b.bus) <= 0)) b.Lose("the session bus went away");
  // Questions asked by the callbacks go out now: the loop waits only for input.
  if (!b.lost) sd_bus_flush(b.bus);
}

}  // namespace desktop::idle
