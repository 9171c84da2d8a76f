// The rig's keyboard: one virtual keyboard, kept for the whole run, that
// types through the compositor's keymap. On wlroots 0.20 (sway 1.12, labwc
// 0.20) XWayland reads the keys of a virtual keyboard through the default
// keymap, not through the one the device brings: wtype, which puts each key
// it types on the first keycodes of a keymap of its own, reached X clients as
// Escape (every key of the rig's test but Shift_L). This one uploads the
// keymap the compositor's seat sends (labwc's, sway 1.7's) or, where the seat
// sends none for a virtual keyboard (sway 1.10 and 1.12), the default one,
// which XWayland and a keyboard of sway's own also get; it presses the
// keycode the key has there, so X clients read every key as itself.
//
// Commands, a line at a time from the file named by argv[1]:
//   key NAME   press and release the key of that xkb keysym (a, Escape, Shift_L)
// Each command is answered with a line "ok" on stdout once the compositor has
// handled it (a round trip), or "error" when it was not understood or the
// keymap has no key for it at its first level.
#define _POSIX_C_SOURCE 200809L
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <time.h>
#include <unistd.h>
#include <wayland-client.h>
#include <xkbcommon/xkbcommon.h>

#include "virtual-keyboard-client-protocol.h"

static struct wl_seat* seat;
static uint32_t seatCapabilities;
static struct zwp_virtual_keyboard_manager_v1* manager;
// The keymap the seat's keyboard last sent, as text; NULL until one came.
static char* keymapText;
static uint32_t keymapSize;  // with its final NUL

static void Global(void* data, struct wl_registry* registry, uint32_t name, const char* interface,
                   uint32_t version) {
  (void)data;
  (void)version;
  if (strcmp(interface, wl_seat_interface.name) == 0 && !seat) {
    seat = wl_registry_bind(registry, name, &wl_seat_interface, 1);
  } else if (strcmp(interface, zwp_virtual_keyboard_manager_v1_interface.name) == 0) {
    manager = wl_registry_bind(registry, name, &zwp_virtual_keyboard_manager_v1_interface, 1);
  }
}

static void GlobalRemove(void* data, struct wl_registry* registry, uint32_t name) {
  (void)data;
  (void)registry;
  (void)name;
}

static const struct wl_registry_listener kRegistry = {Global, GlobalRemove};

static void Capabilities(void* data, struct wl_seat* s, uint32_t capabilities) {
  (void)data;
  (void)s;
  seatCapabilities = capabilities;
}

static void SeatName(void* data, struct wl_seat* s, const char* name) {
  (void)data;
  (void)s;
  (void)name;
}

static const struct wl_seat_listener kSeat = {Capabilities, SeatName};

static void Keymap(void* data, struct wl_keyboard* keyboard, uint32_t format, int32_t fd,
                   uint32_t size) {
  (void)data;
  (void)keyboard;
  if (format == WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1 && size > 0) {
    // Private: the compositor may hand out a sealed, read-only file.
    void* mapped = mmap(NULL, size, PROT_READ, MAP_PRIVATE, fd, 0);
    if (mapped != MAP_FAILED) {
      free(keymapText);
      keymapText = malloc(size);
      if (keymapText) {
        memcpy(keymapText, mapped, size);
        keymapText[size - 1] = '\0';
        keymapSize = size;
      }
      munmap(mapped, size);
    }
  }
  close(fd);
}

static void Enter(void* data, struct wl_keyboard* keyboard, uint32_t serial,
                  struct wl_surface* surface, struct wl_array* keys) {
  (void)data;
  (void)keyboard;
  (void)serial;
  (void)surface;
  (void)keys;
}

static void Leave(void* data, struct wl_keyboard* keyboard, uint32_t serial,
                  struct wl_surface* surface) {
  (void)data;
  (void)keyboard;
  (void)serial;
  (void)surface;
}

static void Key(void* data, struct wl_keyboard* keyboard, uint32_t serial, uint32_t time,
                uint32_t key, uint32_t state) {
  (void)data;
  (void)keyboard;
  (void)serial;
  (void)time;
  (void)key;
  (void)state;
}

static void Modifiers(void* data, struct wl_keyboard* keyboard, uint32_t serial, uint32_t depressed,
                      uint32_t latched, uint32_t locked, uint32_t group) {
  (void)data;
  (void)keyboard;
  (void)serial;
  (void)depressed;
  (void)latched;
  (void)locked;
  (void)group;
}

static const struct wl_keyboard_listener kKeyboard = {Keymap, Enter, Leave, Key, Modifiers, NULL};

static uint32_t NowMillis(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (uint32_t)(now.tv_sec * 1000 + now.tv_nsec / 1000000);
}

// The keymap as a file the compositor can map; -1 when it cannot be made.
static int KeymapFile(void) {
  FILE* file = tmpfile();
  if (!file) return -1;
  const int fd = dup(fileno(file));
  fclose(file);
  if (fd < 0) return -1;
  if (write(fd, keymapText, keymapSize) != (ssize_t)keymapSize) {
    close(fd);
    return -1;
  }
  return fd;
}

struct Search {
  struct xkb_keymap* keymap;
  xkb_keysym_t wanted;
  xkb_keycode_t found;  // 0: none
};

// The lowest keycode whose first level in the first layout is the keysym.
static void FindKey(struct xkb_keymap* keymap, xkb_keycode_t code, void* data) {
  struct Search* search = data;
  if (search->found) return;
  const xkb_keysym_t* syms = NULL;
  const int count = xkb_keymap_key_get_syms_by_level(keymap, code, 0, 0, &syms);
  for (int i = 0; i < count; ++i) {
    if (syms[i] == search->wanted) search->found = code;
  }
}

// Sends one command; 0 when the line is not one the keymap can type.
static int Send(struct zwp_virtual_keyboard_v1* keyboard, struct xkb_keymap* keymap,
                const char* line) {
  char name[64];
  if (sscanf(line, "key %63s", name) != 1) return 0;
  struct Search search = {keymap, xkb_keysym_from_name(name, XKB_KEYSYM_NO_FLAGS), 0};
  if (search.wanted == XKB_KEY_NoSymbol) return 0;
  xkb_keymap_key_for_each(keymap, FindKey, &search);
  if (!search.found) return 0;
  // The protocol's key codes are Linux's, 8 below xkb's.
  const uint32_t code = search.found - 8;
  zwp_virtual_keyboard_v1_key(keyboard, NowMillis(), code, WL_KEYBOARD_KEY_STATE_PRESSED);
  zwp_virtual_keyboard_v1_key(keyboard, NowMillis(), code, WL_KEYBOARD_KEY_STATE_RELEASED);
  return 1;
}

// Round trips until the seat's keyboard has sent a keymap; 0 when none came.
static int AwaitKeymap(struct wl_display* display) {
  for (int trip = 0; trip < 10 && !keymapText; ++trip) {
    if (wl_display_roundtrip(display) < 0) return 0;
  }
  return keymapText != NULL;
}

int main(int argc, char** argv) {
  FILE* commands = argc > 1 ? fopen(argv[1], "r") : stdin;
  if (!commands) {
    perror(argv[1]);
    return 1;
  }
  struct wl_display* display = wl_display_connect(NULL);
  if (!display) {
    fprintf(stderr, "keyboard: no Wayland display\n");
    return 1;
  }
  struct wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kRegistry, NULL);
  wl_display_roundtrip(display);
  if (!seat || !manager) {
    fprintf(stderr, "keyboard: the compositor offers no %s\n", seat ? "virtual keyboard" : "seat");
    return 1;
  }
  wl_seat_add_listener(seat, &kSeat, NULL);
  wl_display_roundtrip(display);

  // A seat without a keyboard (no device at all here) has no keymap to send
  // until our device makes it one.
  struct zwp_virtual_keyboard_v1* keyboard =
      zwp_virtual_keyboard_manager_v1_create_virtual_keyboard(manager, seat);
  if (wl_display_roundtrip(display) < 0) return 1;
  if (seatCapabilities & WL_SEAT_CAPABILITY_KEYBOARD) {
    struct wl_keyboard* seatKeyboard = wl_seat_get_keyboard(seat);
    wl_keyboard_add_listener(seatKeyboard, &kKeyboard, NULL);
    AwaitKeymap(display);
  }
  // sway 1.10 and 1.12 give a new virtual keyboard no keymap: the default
  // one then (rules evdev, model pc105, layout us, or XKB_DEFAULT_*).
  struct xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
  struct xkb_keymap* keymap = NULL;
  if (context && keymapText) {
    fprintf(stderr, "keyboard: the seat's keymap\n");
    keymap = xkb_keymap_new_from_string(context, keymapText, XKB_KEYMAP_FORMAT_TEXT_V1,
                                        XKB_KEYMAP_COMPILE_NO_FLAGS);
  } else if (context) {
    fprintf(stderr, "keyboard: the seat sent no keymap: the default one\n");
    keymap = xkb_keymap_new_from_names(context, NULL, XKB_KEYMAP_COMPILE_NO_FLAGS);
    if (keymap) {
      free(keymapText);
      keymapText = xkb_keymap_get_as_string(keymap, XKB_KEYMAP_FORMAT_TEXT_V1);
      keymapSize = keymapText ? (uint32_t)strlen(keymapText) + 1 : 0;
    }
  }
  const int fd = keymap && keymapText ? KeymapFile() : -1;
  if (fd < 0) {
    fprintf(stderr, "keyboard: no keymap could be %s\n", keymap ? "passed on" : "read");
    return 1;
  }
  zwp_virtual_keyboard_v1_keymap(keyboard, WL_KEYBOARD_KEYMAP_FORMAT_XKB_V1, fd, keymapSize);
  close(fd);
  if (wl_display_roundtrip(display) < 0) return 1;
  printf("ready\n");
  fflush(stdout);
  char line[256];
  while (fgets(line, sizeof line, commands)) {
    const int understood = Send(keyboard, keymap, line);
    if (!understood)
      fprintf(stderr, "keyboard: cannot type \"%.*s\"\n", (int)strcspn(line, "\n"), line);
    if (wl_display_roundtrip(display) < 0) {
      fprintf(stderr, "keyboard: lost the compositor\n");
      return 1;
    }
    printf(understood ? "ok\n" : "error\n");
    fflush(stdout);
  }
  return 0;
}
