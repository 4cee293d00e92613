#!/usr/bin/env python3
"""Scales mutter's first monitor, in the logical layout mode (needs mutter's
experimental feature scale-monitor-framebuffer), through
org.gnome.Mutter.DisplayConfig, for as long as mutter runs.

  scale_monitor.py SCALE
"""
import sys

from gi.repository import Gio, GLib

NAME = "org.gnome.Mutter.DisplayConfig"
PATH = "/org/gnome/Mutter/DisplayConfig"
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
serial, monitors, _, _ = bus.call_sync(
    NAME, PATH, NAME, "GetCurrentState", None,
    GLib.VariantType("(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})"),
    0, 10000, None).unpack()
(connector, _, _, _), modes, _ = monitors[0]
mode = next(m[0] for m in modes if m[6].get("is-current"))
logical = [(0, 0, float(sys.argv[1]), 0, True, [(connector, mode, {})])]
bus.call_sync(NAME, PATH, NAME, "ApplyMonitorsConfig",
              GLib.Variant("(uua(iiduba(ssa{sv}))a{sv})",
                           (serial, 1, logical, {"layout-mode": GLib.Variant("u", 1)})),
              None, 0, 10000, None)
print("monitor %s (%s) at scale %s, logical layout" % (connector, mode, sys.argv[1]))
