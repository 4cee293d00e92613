#!/usr/bin/env python3
"""Says yes to the desktop portal's consent dialog of xdg-desktop-portal-gnome
(GTK 4) through the accessibility bus: selects every monitor, turns on
"Allow remote interaction" and presses Share. No input events, no screen
coordinates. Exit status 0 once the dialog closed.

  answer_consent.py [TIMEOUT_SECONDS]
"""
import sys
import time

from gi.repository import Gio, GLib

ACCESSIBLE = "org.a11y.atspi.Accessible"
ROOT = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
TITLES = ("Screen Share", "Remote desktop")
CHECKED = 4  # AT-SPI state bit

deadline = time.monotonic() + float(sys.argv[1] if len(sys.argv) > 1 else 60)
session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress", None,
                            GLib.VariantType("(s)"), 0, 10000, None).unpack()[0]
bus = Gio.DBusConnection.new_for_address_sync(
    address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
    Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)


def ask(node, interface, method, args=None, answer=None):
    reply = bus.call_sync(node[0], node[1], interface, method, args,
                          GLib.VariantType(answer) if answer else None, 0, 3000, None)
    return reply.unpack()[0] if reply is not None else None


def name(node):
    return ask(node, "org.freedesktop.DBus.Properties", "Get",
               GLib.Variant("(ss)", (ACCESSIBLE, "Name")), "(v)")


def kids(node):
    return [tuple(k) for k in ask(node, ACCESSIBLE, "GetChildren", None, "(a(so))")]


def role(node):
    return ask(node, ACCESSIBLE, "GetRoleName", None, "(s)")


def checked(node):
    return bool(ask(node, ACCESSIBLE, "GetState", None, "(au)")[0] & (1 << CHECKED))


def act(node):
    return ask(node, "org.a11y.atspi.Action", "DoAction", GLib.Variant("(i)", (0,)), "(b)")


def windows():
    found = []
    for app in kids(ROOT):
        try:
            found += [w for w in kids(app) if name(w) in TITLES]
        except GLib.Error:
            pass  # an application that went away meanwhile
    return found


def tree(node, depth=0):
    yield node
    if depth < 40:
        for kid in kids(node):
            yield from tree(kid, depth + 1)


dialog = None
while dialog is None and time.monotonic() < deadline:
    try:
        dialog = (windows() or [None])[0]
    except GLib.Error:
        pass
    time.sleep(0.2)
if dialog is None:
    sys.exit("no consent dialog")

nodes = [(n, role(n)) for n in tree(dialog)]
for node, kind in nodes:
    if kind in ("list", "list box"):
        rows = kids(node)
        if rows and not any("Allow remote interaction" in name(r) for r in rows):
            for i in range(len(rows)):  # every monitor
                ask(node, "org.a11y.atspi.Selection", "SelectChild", GLib.Variant("(i)", (i,)), "(b)")
for node, kind in nodes:
    if kind in ("switch", "toggle button") and not checked(node):
        act(node)
        # The switch is on only at the end of its animation; Share before
        # that grants the screen without the pointer.
        while not checked(node) and time.monotonic() < deadline:
            time.sleep(0.02)
share = [n for n, kind in nodes if kind in ("button", "push button") and
         "Share" in name(n).replace("_", "")]
if not share:
    sys.exit("no Share button")
# The dialog enables Share a moment after the selection: press until it goes.
while time.monotonic() < deadline:
    try:
        act(share[0])
    except GLib.Error:
        pass  # gone already
    time.sleep(0.3)
    if dialog not in windows():
        sys.exit(0)
sys.exit("the dialog stayed open")
