#!/usr/bin/python3
"""Input for a headless GNOME through mutter's RemoteDesktop D-Bus API.

Usage: remote_input.py COMMANDS

One long-lived client: the remote-desktop session ends with its client's
connection. Reads lines from COMMANDS (a FIFO) and prints "ok" after each:
  key CODE      an evdev key code pressed and released
  move DX DY    the pointer moved by DX, DY
  click BUTTON  an evdev button (272: left) pressed and released
Prints "ready" once the session has started. Keys, unlike XTEST's, reset
mutter's idle time.
"""
import sys

import dbus

NAME = "org.gnome.Mutter.RemoteDesktop"
KEY_LEFTSHIFT = 42


def main():
    bus = dbus.SessionBus()
    desktop = dbus.Interface(bus.get_object(NAME, "/org/gnome/Mutter/RemoteDesktop"), NAME)
    path = desktop.CreateSession()
    session = dbus.Interface(bus.get_object(NAME, path), NAME + ".Session")
    session.Start()

    def key(code):
        session.NotifyKeyboardKeycode(dbus.UInt32(code), True)
        session.NotifyKeyboardKeycode(dbus.UInt32(code), False)

    # The session's first key is lost: a Shift, which nothing reads.
    key(KEY_LEFTSHIFT)
    print("ready", flush=True)
    with open(sys.argv[1]) as commands:
        for line in commands:
            words = line.split()
            if words[:1] == ["key"]:
                key(int(words[1]))
            elif words[:1] == ["move"]:
                session.NotifyPointerMotionRelative(float(words[1]), float(words[2]))
            elif words[:1] == ["click"]:
                session.NotifyPointerButton(int(words[1]), True)
                session.NotifyPointerButton(int(words[1]), False)
            else:
                print("unknown: " + line.strip(), file=sys.stderr, flush=True)
                continue
            # A call mutter has answered: the input is in its queue.
            bus.get_object(NAME, path)
            print("ok", flush=True)


if __name__ == "__main__":
    main()
