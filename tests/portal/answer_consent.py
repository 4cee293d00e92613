#!/usr/bin/env python3
"""Says yes to the desktop portal's consent dialog of xdg-desktop-portal-gnome
(GTK 4) through the accessibility bus: selects every monitor, turns on
"Allow remote interaction" and presses Share. No input events, no screen
coordinates. Exit status 0 once the dialog closed.

  answer_consent.py [TIMEOUT_SECONDS]
"""
import sys
import time

from gi.repository import GLib

import atspi

TITLES = ("Screen Share", "Remote desktop")

deadline = time.monotonic() + float(sys.argv[1] if len(sys.argv) > 1 else 60)
a11y = atspi.Bus()


def windows():
    found = []
    for _, window in a11y.windows():
        try:
            if a11y.name(window) in TITLES:
                found.append(window)
        except GLib.Error:
            pass  # a window that went away meanwhile
    return found


dialog = None
while dialog is None and time.monotonic() < deadline:
    try:
        dialog = (windows() or [None])[0]
    except GLib.Error:
        pass
    time.sleep(0.2)
if dialog is None:
    sys.exit("no consent dialog")

nodes = [(n, a11y.role(n)) for n in a11y.tree(dialog)]
for node, kind in nodes:
    if kind in ("list", "list box"):
        rows = a11y.kids(node)
        if rows and not any("Allow remote interaction" in a11y.name(r) for r in rows):
            for i in range(len(rows)):  # every monitor
                a11y.ask(node, "org.a11y.atspi.Selection", "SelectChild",
                         GLib.Variant("(i)", (i,)), "(b)")
for node, kind in nodes:
    if kind in ("switch", "toggle button") and not a11y.has(node, atspi.CHECKED):
        a11y.act(node)
        # The switch is on only at the end of its animation; Share before
        # that grants the screen without the pointer.
        while not a11y.has(node, atspi.CHECKED) and time.monotonic() < deadline:
            time.sleep(0.02)
share = [n for n, kind in nodes if kind in ("button", "push button") and
         "Share" in a11y.name(n).replace("_", "")]
if not share:
    sys.exit("no Share button")
# The dialog enables Share a moment after the selection: press until it goes.
while time.monotonic() < deadline:
    try:
        a11y.act(share[0])
    except GLib.Error:
        pass  # gone already
    time.sleep(0.3)
    if dialog not in windows():
        sys.exit(0)
sys.exit("the dialog stayed open")
