#!/usr/bin/python3
"""A stand-in for the login manager on a private bus: only what xss-lock asks.

Usage: logind_standin.py BUS_ADDRESS LOG

Owns org.freedesktop.login1, hands out one session, takes the idle and locked
hints and the sleep inhibitor, and writes each call to LOG (a line "ready" once
the name is owned).
"""
import os
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.freedesktop.login1"
MANAGER = "org.freedesktop.login1.Manager"
SESSION = "org.freedesktop.login1.Session"
SESSION_PATH = "/org/freedesktop/login1/session/standin"


class Log:
    def __init__(self, path):
        self.file = open(path, "a", buffering=1)

    def __call__(self, *words):
        self.file.write(" ".join(str(w) for w in words) + "\n")


class Session(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, SESSION_PATH)
        self.log = log

    @dbus.service.method(SESSION, in_signature="b")
    def SetIdleHint(self, idle):
        self.log("SetIdleHint", bool(idle))

    @dbus.service.method(SESSION, in_signature="b")
    def SetLockedHint(self, locked):
        self.log("SetLockedHint", bool(locked))

    @dbus.service.signal(SESSION)
    def Lock(self):
        pass

    @dbus.service.signal(SESSION)
    def Unlock(self):
        pass


class Manager(dbus.service.Object):
    def __init__(self, bus, log):
        super().__init__(bus, "/org/freedesktop/login1")
        self.log = log
        self.inhibitors = []  # write ends held, so each inhibitor stays taken

    @dbus.service.method(MANAGER, in_signature="u", out_signature="o")
    def GetSessionByPID(self, pid):
        self.log("GetSessionByPID", int(pid))
        return dbus.ObjectPath(SESSION_PATH)

    @dbus.service.method(MANAGER, in_signature="s", out_signature="o")
    def GetSession(self, session_id):
        self.log("GetSession", session_id)
        return dbus.ObjectPath(SESSION_PATH)

    @dbus.service.method(MANAGER, in_signature="ssss", out_signature="h")
    def Inhibit(self, what, who, why, mode):
        self.log("Inhibit", what, mode)
        read_end, write_end = os.pipe()
        self.inhibitors.append(write_end)
        handle = dbus.types.UnixFd(read_end)  # a duplicate travels
        os.close(read_end)
        return handle

    @dbus.service.signal(MANAGER, signature="b")
    def PrepareForSleep(self, going):
        pass


def main():
    address, log_path = sys.argv[1], sys.argv[2]
    DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(address)
    log = Log(log_path)
    objects = [Manager(bus, log), Session(bus, log)]
    name = dbus.service.BusName(NAME, bus)
    log("ready")
    loop = GLib.MainLoop()
    GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, 15, loop.quit)  # SIGTERM
    loop.run()
    del objects, name


if __name__ == "__main__":
    main()
