"""The GNOME checks' own pointer and keyboard: a session of mutter's
remote-desktop D-Bus service (org.gnome.Mutter.RemoteDesktop, which asks no
consent), with a screen cast of every monitor so that motion can be absolute.
Points are the layout's logical pixels, as the program's are; each call
waits for mutter's answer, so events arrive in order.
"""
import time

from gi.repository import Gio, GLib

RD, SC, DC = ("org.gnome.Mutter.RemoteDesktop", "org.gnome.Mutter.ScreenCast",
              "org.gnome.Mutter.DisplayConfig")
STATE = "(ua((ssss)a(siiddada{sv})a{sv})a(iiduba(ssss)a{sv})a{sv})"
LOGICAL_LAYOUT = 1
BTN_LEFT = 0x110  # linux/input-event-codes.h  # layout-mode: monitors placed by their logical size


class MutterInput:
    def __init__(self, timeout=20):
        self.bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
        _, monitors, logical, props = self.call(DC, "/org/gnome/Mutter/DisplayConfig", DC,
                                                "GetCurrentState", reply=STATE)
        modes = {m[0][0]: next((mo[1], mo[2]) for mo in m[1] if mo[6].get("is-current"))
                 for m in monitors}
        scaled = props.get("layout-mode") == LOGICAL_LAYOUT
        # (left, top, width, height, stream pixels per logical pixel, connector)
        self.monitors = []
        for x, y, scale, _, _, connectors, _ in logical:
            w, h = modes[connectors[0][0]]
            factor = scale if scaled else 1
            self.monitors.append((x, y, w / factor, h / factor, factor, connectors[0][0]))
        self.session = self.call(RD, "/org/gnome/Mutter/RemoteDesktop", RD, "CreateSession",
                                 reply="(o)")[0]
        session_id = self.call(RD, self.session, "org.freedesktop.DBus.Properties", "Get",
                               "(ss)", RD + ".Session", "SessionId", reply="(v)")[0]
        cast = self.call(SC, "/org/gnome/Mutter/ScreenCast", SC, "CreateSession", "(a{sv})",
                         {"remote-desktop-session-id": GLib.Variant("s", session_id)},
                         reply="(o)")[0]
        self.streams = [self.call(SC, cast, SC + ".Session", "RecordMonitor", "(sa{sv})", m[5],
                                  {"cursor-mode": GLib.Variant("u", 0)}, reply="(o)")[0]
                        for m in self.monitors]
        self._start(timeout)

    def call(self, name, path, interface, method, signature=None, *values, reply=None):
        args = GLib.Variant(signature, values) if signature else None
        answer = self.bus.call_sync(name, path, interface, method, args,
                                    GLib.VariantType(reply) if reply else None, 0, 10000, None)
        return answer.unpack() if answer is not None else None

    def _start(self, timeout):
        # Motion names a stream, which mutter knows only once it streams.
        added = set()
        for stream in self.streams:
            self.bus.signal_subscribe(None, SC + ".Stream", "PipeWireStreamAdded", stream, None,
                                      Gio.DBusSignalFlags.NONE,
                                      lambda _c, _s, path, *_: added.add(path))
        self.call(RD, self.session, RD + ".Session", "Start")
        context = GLib.MainContext.default()
        deadline = time.monotonic() + timeout
        while len(added) < len(self.streams) and time.monotonic() < deadline:
            context.iteration(False) or time.sleep(0.01)
        if len(added) < len(self.streams):
            raise RuntimeError("mutter's screen casts did not start")

    def move(self, x, y):
        for (left, top, w, h, factor, _), stream in zip(self.monitors, self.streams):
            if left <= x < left + w and top <= y < top + h:
                # mutter 43 takes a monitor stream's points in its pixels.
                self.call(RD, self.session, RD + ".Session", "NotifyPointerMotionAbsolute",
                          "(sdd)", stream, (x - left) * factor, (y - top) * factor)
                return
        raise ValueError("%g,%g is on no monitor" % (x, y))

    def key(self, keysym):
        self.chord(keysym)

    def chord(self, *keysyms):
        """Presses the keys in order and lets go of them in reverse."""
        for keysym, pressed in [(k, True) for k in keysyms] + [(k, False) for k in keysyms[::-1]]:
            self.call(RD, self.session, RD + ".Session", "NotifyKeyboardKeysym", "(ub)", keysym,
                      pressed)

    def click(self):
        """A left press and release where the pointer is."""
        for pressed in (True, False):
            try:
                self.call(RD, self.session, RD + ".Session", "NotifyPointerButton", "(ib)",
                          BTN_LEFT, pressed)
            except GLib.Error:
                return  # the press ended the session (GNOME Shell's sharing button)

    def stop(self):
        try:
            self.call(RD, self.session, RD + ".Session", "Stop")
        except GLib.Error:
            pass  # the desktop ended it already
