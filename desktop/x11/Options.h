#pragma once
// The hack's command line and the host's environment, as XScreenSaver's own
// hacks read them: where to draw, which chime file to play, and whether the
// program is a saver of its own rather than a host's guest.
#include <stdexcept>
#include <string>
#include <vector>

namespace desktop::x11 {

constexpr char kUsage[] =
    "usage: binaryledclock [--saver | --idle SECONDS | --root | --window-id ID] [--chime FILE] "
    "[--version]";

// What --help prints after the usage line.
constexpr char kHelp[] =
    "  --saver         the screen saver on its own: full screen on the primary monitor,\n"
    "                  every other monitor black, no pointer; ends on a key, a pointer\n"
    "                  move or another window taking the focus (for xss-lock, xautolock)\n"
    "  --idle SECONDS  stay in the session and run the saver (as --saver does) each time\n"
    "                  the session has been idle for SECONDS, one at a time, drawn\n"
    "                  through XWayland in a Wayland session. The idle time is, in this\n"
    "                  order: GNOME's (mutter's IdleMonitor on the session bus), which\n"
    "                  gnome-session's idle inhibitors hold back; a Wayland compositor's\n"
    "                  ext_idle_notifier_v1 (KDE Plasma, sway, labwc), which inhibitors\n"
    "                  (a video playing) hold back; where there is no Wayland session\n"
    "                  (WAYLAND_DISPLAY), the X server's (MIT-SCREEN-SAVER), which video\n"
    "                  players reset. A Wayland compositor without the protocol has no\n"
    "                  source\n"
    "  --root          draw on the root window\n"
    "  --window-id ID  draw in the window ID (decimal or 0x hex)\n"
    "  --chime FILE    the hourly chime instead of hour.wav beside the program\n"
    "  --version       print the version\n"
    "Each option may also be written with one dash (-saver, -idle, -window-id).\n"
    "Without --saver, XSCREENSAVER_WINDOW in the environment names the host's window\n"
    "and wins over --root and --window-id; with --saver and --idle it is ignored.\n"
    "With no option (as \"Binary LED Clock\" in the desk's applications starts it) it\n"
    "opens a window of its own: resizable, the clock centred in it, stacked as any\n"
    "other window; keys and the pointer leave it running, its close button ends it.\n"
    "To run --idle 600 with every session on a desk that reads XDG autostart (GNOME, KDE\n"
    "Plasma, Xfce, Cinnamon, MATE):\n"
    "  mkdir -p ~/.config/autostart && cp /usr/share/binaryledclock/binaryledclock-idle.desktop "
    "~/.config/autostart/\n";

// The three ways the program runs, each a type of its own in the backend:
// in a window the host gives (its window or the root), where the host
// watches and ends the program; in a window of our own, to try it out, which
// the user closes; the saver on its own, which watches the keys, the pointer
// and the focus and ends itself. Idle is no run of the form: the watcher that
// starts the saver, as a process of its own, each time the session is idle.
enum class Mode { HostWindow, OwnWindow, Saver, Idle };

// The longest --idle: its milliseconds fit the 32 bits every idle source takes.
constexpr unsigned kMaxIdleSeconds = 4294967;

struct Options {
  Mode mode = Mode::OwnWindow;
  bool root = false;         // HostWindow: the root rather than window
  unsigned long window = 0;  // HostWindow: the host's window
  unsigned idleSeconds = 0;  // Idle: how long the session is idle before the saver
  std::string chime;         // stands in for hour.wav when not empty
  bool version = false;
  bool help = false;
};

// A command line or window id that cannot be used; the text is one line.
class BadArguments : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A window id in decimal or 0x-hex that fits in 32 bits.
bool ParseWindowId(const std::string& text, unsigned long& id);

// The first of: the saver (--saver), the watcher (--idle), the host's window
// variable (when set and not empty), --window-id, --root, a window of our own.
// The saver and the watcher ignore the variable (the user asked for them by
// name, and a variable left over from a host's session must not make them a
// guest) and refuse --root, --window-id and each other. Throws BadArguments.
Options ParseOptions(const std::vector<std::string>& args, const char* hostWindowVariable);

// The command line as the form reads it (Services::Command). The saver's own
// run reports the Windows spelling it is started with: --saver is the Linux
// spelling of "/s", translated by the toolkit as it translates paths. Any
// other run reports the arguments as given.
std::string CommandText(Mode mode, const std::vector<std::string>& args);

}  // namespace desktop::x11
