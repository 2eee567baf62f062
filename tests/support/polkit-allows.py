#!/usr/bin/env python3
"""A stand-in for polkit on a private system bus: every authorization asked is granted.
For tests/audio/rtkit-priority.sh, whose real-time kit asks polkit before it acts.

usage: polkit-allows.py BUS_ADDRESS"""

import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib


class Authority(dbus.service.Object):
    @dbus.service.method("org.freedesktop.PolicyKit1.Authority",
                         in_signature="(sa{sv})sa{ss}us", out_signature="(bba{ss})")
    def CheckAuthorization(self, subject, action, details, flags, cancellation):
        return (True, False, dbus.Dictionary({}, signature="ss"))


def main():
    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.bus.BusConnection(sys.argv[1])
    name = dbus.service.BusName("org.freedesktop.PolicyKit1", bus)  # noqa: F841 (held)
    Authority(bus, "/org/freedesktop/PolicyKit1/Authority")
    GLib.MainLoop().run()


if __name__ == "__main__":
    main()
