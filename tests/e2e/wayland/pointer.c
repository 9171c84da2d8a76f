// The rig's pointer: one virtual pointer device, kept for the whole run (sway
// can crash when such a device goes right after a move), driven by commands
// read a line at a time from the file named by argv[1]:
//   move DX DY            relative motion in layout pixels
//   to X Y WIDTH HEIGHT   absolute position within a WIDTH x HEIGHT layout
//   click BUTTON          press and release a Linux button code (272 = left)
//   wheel STEPS           vertical wheel steps (negative = up)
// Each command is answered with a line "ok" on stdout once the compositor has
// handled it (a round trip), or "error" when it was not understood.
#define _POSIX_C_SOURCE 200809L
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <time.h>
#include <wayland-client.h>

#include "virtual-pointer-client-protocol.h"

static struct wl_seat* seat;
static struct zwlr_virtual_pointer_manager_v1* manager;

static void Global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
    seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  } else if (strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name) == 0) {
    manager = wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1);
  }
}

static void GlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener kRegistry = {Global, GlobalRemove};

static uint32_t NowMillis(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// Sends one command; 0 when the line is not one.
static int Send(struct zwlr_virtual_pointer_v1* pointer, const char* line) {
  int dx, dy, steps;
  unsigned x, y, width, height, button;
  if (sscanf(line, "move %d %d", &dx, &dy) == 2) {
    zwlr_virtual_pointer_v1_motion(pointer, NowMillis(), wl_fixed_from_int(dx),
                                   wl_fixed_from_int(dy));
  } else if (sscanf(line, "to %u %u %u %u", &x, &y, &width, &height) == 4) {
    zwlr_virtual_pointer_v1_motion_absolute(pointer, NowMillis(), x, y, width, height);
  } else if (sscanf(line, "click %u", &button) == 1) {
    zwlr_virtual_pointer_v1_button(pointer, NowMillis(), button, WL_POINTER_BUTTON_STATE_PRESSED);
    zwlr_virtual_pointer_v1_frame(pointer);
    zwlr_virtual_pointer_v1_button(pointer, NowMillis(), button, WL_POINTER_BUTTON_STATE_RELEASED);
  } else if (sscanf(line, "wheel %d", &steps) == 1) {
    zwlr_virtual_pointer_v1_axis_source(pointer, WL_POINTER_AXIS_SOURCE_WHEEL);
    zwlr_virtual_pointer_v1_axis_discrete(pointer, NowMillis(), WL_POINTER_AXIS_VERTICAL_SCROLL,
                                          wl_fixed_from_int(15 * steps), steps);
  } else {
    return 0;
  }
  zwlr_virtual_pointer_v1_frame(pointer);
  return 1;
}

int main(int argc, char** argv) {
  FILE* commands = argc > 1 ? fopen(argv[1], "r") : stdin;
  if (!commands) {
    perror(argv[1]);
    return 1;
  }
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "pointer: no Wayland display\n");
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, NULL);
  wl_display_roundtrip(display);
  if (!manager) {
    fprintf(stderr, "pointer: the compositor offers no virtual pointer\n");
    return 1;
  }
  struct zwlr_virtual_pointer_v1* pointer =
      zwlr_virtual_pointer_manager_v1_create_virtual_pointer(manager, seat);
  if (wl_display_roundtrip(display) < 0) return 1;
  printf("ready\n");
  fflush(stdout);
  char line[256];
  while (fgets(line, sizeof line, commands)) {
    const int understood = Send(pointer, line);
    if (wl_display_roundtrip(display) < 0) {
      fprintf(stderr, "pointer: lost the compositor\n");
      return 1;
    }
    printf(understood ? "ok\n" : "error\n");
    fflush(stdout);
  }
  return 0;
}
