// The rig's input through KWin (org_kde_kwin_fake_input), which resets KWin's
// idle time as a person's input does (XTEST on XWayland does not). KWin
// offers the interface only to a program whose desktop entry names it in
// X-KDE-Wayland-Interfaces. Commands are read a line at a time from the file
// named by argv[1]:
//   key CODE      press and release a Linux key code (30 = a, 1 = Escape)
//   move DX DY    relative pointer motion
//   to X Y        the pointer to a place of the layout
//   click BUTTON  press and release a Linux button code (272 = left)
// Each is answered with "ok" on stdout once KWin has handled it (a round
// trip), or "error" when it was not understood.
#define _POSIX_C_SOURCE 200809L
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

static struct org_kde_kwin_fake_input* input;

static void Global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
  (void)data;
  if (strcmp(interface, org_kde_kwin_fake_input_interface.name) == 0 && version >= 4) {
    input = wl_registry_bind(registry, name, &org_kde_kwin_fake_input_interface, 4);
  }
}

static void GlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener kRegistry = {Global, GlobalRemove};

// Sends one command; 0 when the line is not one.
static int Send(const char* line) {
  int dx, dy;
  unsigned code;
  if (sscanf(line, "key %u", &code) == 1) {
    org_kde_kwin_fake_input_keyboard_key(input, code, WL_KEYBOARD_KEY_STATE_PRESSED);
    org_kde_kwin_fake_input_keyboard_key(input, code, WL_KEYBOARD_KEY_STATE_RELEASED);
  } else if (sscanf(line, "move %d %d", &dx, &dy) == 2) {
    org_kde_kwin_fake_input_pointer_motion(input, wl_fixed_from_int(dx), wl_fixed_from_int(dy));
  } else if (sscanf(line, "to %d %d", &dx, &dy) == 2) {
    org_kde_kwin_fake_input_pointer_motion_absolute(input, wl_fixed_from_int(dx),
                                                    wl_fixed_from_int(dy));
  } else if (sscanf(line, "click %u", &code) == 1) {
    org_kde_kwin_fake_input_button(input, code, WL_POINTER_BUTTON_STATE_PRESSED);
    org_kde_kwin_fake_input_button(input, code, WL_POINTER_BUTTON_STATE_RELEASED);
  } else {
    return 0;
  }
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
    fprintf(stderr, "input: no Wayland display\n");
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, NULL);
  wl_display_roundtrip(display);
  if (!input) {
    fprintf(stderr, "input: KWin offers no org_kde_kwin_fake_input (version 4) to this program\n");
    return 1;
  }
  org_kde_kwin_fake_input_authenticate(input, "blc e2e", "the tests' input");
  if (wl_display_roundtrip(display) < 0) return 1;
  printf("ready\n");
  fflush(stdout);
  char line[256];
  while (fgets(line, sizeof line, commands)) {
    const int understood = Send(line);
    if (wl_display_roundtrip(display) < 0) {
      fprintf(stderr, "input: lost the compositor\n");
      return 1;
    }
    printf(understood ? "ok\n" : "error\n");
    fflush(stdout);
  }
  return 0;
}
