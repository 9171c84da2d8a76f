#!/usr/bin/python3
"""A stand-in for gnome-session on the session bus: only its inhibitors.

Usage: session_standin.py LOG [--signals-only]

Owns org.gnome.SessionManager and answers Inhibit, Uninhibit and IsInhibited
as gnome-session does; a change of the inhibitors is announced as
gnome-session 43 was seen to announce it: InhibitorAdded or InhibitorRemoved,
then a PropertiesChanged of InhibitedActions. Mutter follows that property itself
and holds its idle watches while idle is inhibited; --signals-only leaves the
property's change unannounced, so that mutter does not see the inhibitor and
only the watcher's own question keeps the saver off. Unlike gnome-session it
keeps an inhibitor after its caller has gone, so that a test may inhibit with
one gdbus call. Writes each call to LOG (a line "ready" once the name is
owned).
"""
import sys

import dbus
import dbus.service
from dbus.mainloop.glib import DBusGMainLoop
from gi.repository import GLib

NAME = "org.gnome.SessionManager"
PATH = "/org/gnome/SessionManager"


class Manager(dbus.service.Object):
    def __init__(self, bus, log, property_signal):
        super().__init__(bus, PATH)
        self.log = log
        self.property_signal = property_signal
        self.inhibitors = {}  # cookie: flags
        self.next_cookie = 1

    def actions(self):
        flags = 0
        for f in self.inhibitors.values():
            flags |= f
        return flags

    def announce(self, added, cookie):
        path = dbus.ObjectPath("%s/Inhibitor%d" % (PATH, cookie))
        if added:
            self.InhibitorAdded(path)
        else:
            self.InhibitorRemoved(path)
        if self.property_signal:
            self.PropertiesChanged(NAME, {"InhibitedActions": dbus.UInt32(self.actions())}, [])

    @dbus.service.method(NAME, in_signature="susu", out_signature="u")
    def Inhibit(self, app, xid, reason, flags):
        cookie = self.next_cookie
        self.next_cookie += 1
        self.inhibitors[cookie] = int(flags)
        self.log("Inhibit", app, int(flags), cookie)
        self.announce(True, cookie)
        return dbus.UInt32(cookie)

    @dbus.service.method(NAME, in_signature="u")
    def Uninhibit(self, cookie):
        self.log("Uninhibit", int(cookie))
        if self.inhibitors.pop(int(cookie), None) is not None:
            self.announce(False, int(cookie))

    @dbus.service.method(NAME, in_signature="u", out_signature="b")
    def IsInhibited(self, flags):
        inhibited = bool(self.actions() & int(flags))
        self.log("IsInhibited", int(flags), inhibited)
        return inhibited

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="ss", out_signature="v")
    def Get(self, interface, name):
        if interface == NAME and name == "InhibitedActions":
            return dbus.UInt32(self.actions())
        raise dbus.exceptions.DBusException("no such property", name="org.freedesktop.DBus.Error.UnknownProperty")

    @dbus.service.method(dbus.PROPERTIES_IFACE, in_signature="s", out_signature="a{sv}")
    def GetAll(self, interface):
        if interface != NAME:
            return {}
        return {"InhibitedActions": dbus.UInt32(self.actions())}

    @dbus.service.signal(NAME, signature="o")
    def InhibitorAdded(self, path):
        pass

    @dbus.service.signal(NAME, signature="o")
    def InhibitorRemoved(self, path):
        pass

    @dbus.service.signal(dbus.PROPERTIES_IFACE, signature="sa{sv}as")
    def PropertiesChanged(self, interface, changed, invalidated):
        pass


def main():
    log_file = open(sys.argv[1], "a", buffering=1)

    def log(*words):
        log_file.write(" ".join(str(w) for w in words) + "\n")

    DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    manager = Manager(bus, log, "--signals-only" not in sys.argv[2:])
    name = dbus.service.BusName(NAME, bus)
    log("ready")
    GLib.MainLoop().run()
    del manager, name


if __name__ == "__main__":
    main()
