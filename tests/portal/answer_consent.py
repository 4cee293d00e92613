#!/usr/bin/env python3
"""Says yes to the desktop portal's consent dialog of xdg-desktop-portal-gnome
(GTK 4) through the accessibility bus: selects every monitor (rows of a list
on GNOME 43, toggle buttons on GNOME 48, where the one monitor comes
selected), turns on "Allow remote interaction" and presses Share. No input
events, no screen coordinates. Exit status 0 once the dialog closed; else
what the dialog holds is printed.

  answer_consent.py [TIMEOUT_SECONDS]
"""
import sys
import time

from gi.repository import GLib

import atspi

deadline = time.monotonic() + float(sys.argv[1] if len(sys.argv) > 1 else 60)
a11y = atspi.Bus()


def windows():
    found = []
    for _, window in a11y.windows():
        try:
            if a11y.name(window) in atspi.CONSENT_TITLES:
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
        if rows and not any("allow remote interaction" in a11y.name(r).lower() for r in rows):
            for i in range(len(rows)):  # every monitor
                a11y.ask(node, "org.a11y.atspi.Selection", "SelectChild",
                         GLib.Variant("(i)", (i,)), "(b)")


def on(node):
    """A switch is checked when on, GTK 4.18's toggle buttons pressed."""
    return a11y.has(node, atspi.CHECKED) or a11y.has(node, atspi.PRESSED)


# GNOME 48 shows the switch's row as a switch too, with no action of its
# own: whichever acts first turns it on for both.
for node, kind in nodes:
    if kind in ("switch", "toggle button") and not on(node):
        try:
            a11y.act(node)
        except GLib.Error:
            continue  # no action
        # The switch is on only at the end of its animation; Share before
        # that grants the screen without the pointer.
        while not on(node) and time.monotonic() < deadline:
            time.sleep(0.02)
share = [n for n, kind in nodes if kind in ("button", "push button") and
         "Share" in a11y.name(n).replace("_", "")]
if not share:
    for node, kind in nodes:
        print(kind, repr(a11y.name(node)), a11y.has(node, atspi.CHECKED))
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
