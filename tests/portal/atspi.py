"""What the GNOME checks read and press through the accessibility bus
(AT-SPI), with python3-gi only: the registry's applications and windows, a
node's name, role, states, text and place on the screen, its first action,
and text set into an edit box. No input events.
"""
from gi.repository import Gio, GLib

ACCESSIBLE = "org.a11y.atspi.Accessible"
ROOT = ("org.a11y.atspi.Registry", "/org/a11y/atspi/accessible/root")
# AT-SPI state bits (atspi-constants.h)
# The titles of xdg-desktop-portal-gnome's consent dialog (43, 48)
CONSENT_TITLES = ("Screen Share", "Remote desktop", "Remote Desktop")
ACTIVE, CHECKED, FOCUSED, PRESSED, SHOWING = 1, 4, 12, 20, 25


class Bus:
    """The session's accessibility bus, found through org.a11y.Bus."""

    def __init__(self):
        session = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        address = session.call_sync("org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                                    "GetAddress", None, GLib.VariantType("(s)"), 0, 10000,
                                    None).unpack()[0]
        self.bus = Gio.DBusConnection.new_for_address_sync(
            address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT |
            Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)

    def ask(self, node, interface, method, args=None, answer=None):
        reply = self.bus.call_sync(node[0], node[1], interface, method, args,
                                   GLib.VariantType(answer) if answer else None, 0, 3000, None)
        return reply.unpack()[0] if reply is not None else None

    def name(self, node):
        return self.ask(node, "org.freedesktop.DBus.Properties", "Get",
                        GLib.Variant("(ss)", (ACCESSIBLE, "Name")), "(v)")

    def kids(self, node):
        return [tuple(k) for k in self.ask(node, ACCESSIBLE, "GetChildren", None, "(a(so))")]

    def role(self, node):
        return self.ask(node, ACCESSIBLE, "GetRoleName", None, "(s)")

    def has(self, node, state):
        words = self.ask(node, ACCESSIBLE, "GetState", None, "(au)")
        return bool(words[state // 32] & (1 << state % 32))

    def text(self, node):
        return self.ask(node, "org.a11y.atspi.Text", "GetText", GLib.Variant("(ii)", (0, -1)),
                        "(s)")

    def set_text(self, node, text):
        return self.ask(node, "org.a11y.atspi.EditableText", "SetTextContents",
                        GLib.Variant("(s)", (text,)), "(b)")

    def act(self, node):
        return self.ask(node, "org.a11y.atspi.Action", "DoAction", GLib.Variant("(i)", (0,)),
                        "(b)")

    def extents(self, node):
        """x, y, width and height on the screen."""
        return self.ask(node, "org.a11y.atspi.Component", "GetExtents", GLib.Variant("(u)", (0,)),
                        "((iiii))")

    def windows(self, app_name=None):
        """(application name, window) of every window in the registry."""
        found = []
        for app in self.kids(ROOT):
            try:
                if app_name is None or self.name(app) == app_name:
                    found += [(self.name(app), w) for w in self.kids(app)]
            except GLib.Error:
                pass  # an application that went away meanwhile
        return found

    def tree(self, node, depth=0):
        yield node
        if depth < 40:
            for kid in self.kids(node):
                yield from self.tree(kid, depth + 1)

    def find(self, top, name, role=None):
        """The first node under `top` of that name (and role); None if none."""
        for node in self.tree(top):
            if self.name(node) == name and (role is None or self.role(node) == role):
                return node
        return None
