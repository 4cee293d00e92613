#!/usr/bin/env python3
"""Clicks a colour a number of times and waits for the run to end.

    python3 run_until_limit.py '#RRGGBB' COUNT

Prints each click as Huetap reports it and the reason the run ended. Needs
Debian's python3-gi (Gio) and a running Huetap.
"""
import sys

from gi.repository import Gio, GLib

NAME = "org.example.huetap"
PATH = "/org/example/huetap"


def main():
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    color, count = sys.argv[1], int(sys.argv[2])
    bus = Gio.bus_get_sync(Gio.BusType.SESSION)
    loop = GLib.MainLoop()
    ended = []

    def heard(_bus, _sender, _path, _iface, signal, args):
        if signal == "Clicked":
            x, y, n = args.unpack()
            print(f"click {n} at {x} {y}", flush=True)
        elif signal == "RunEnded":
            ended.append(args.unpack()[0])
            loop.quit()

    bus.signal_subscribe(NAME, NAME, None, PATH, None, Gio.DBusSignalFlags.NONE, heard)
    job = {
        "target": GLib.Variant("s", "color"),
        "color": GLib.Variant("s", color),
        "interval_ms": GLib.Variant("i", 200),
        "stop_count": GLib.Variant("i", count),
    }
    try:
        bus.call_sync(NAME, PATH, NAME, "Run", GLib.Variant("(a{sv})", (job,)), None,
                      Gio.DBusCallFlags.NONE, 5000, None)
    except GLib.Error as e:
        # A refusal says why: a bad key, a run going, the desktop's consent.
        name = Gio.DBusError.get_remote_error(e)
        Gio.DBusError.strip_remote_error(e)
        sys.exit(f"refused: {name}: {e.message}")
    GLib.timeout_add_seconds(60, loop.quit)
    loop.run()
    print(f"run ended: {ended[0] if ended else 'no answer'}")
    return 0 if ended == ["limit"] else 1


if __name__ == "__main__":
    sys.exit(main())
