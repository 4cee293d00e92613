#!/usr/bin/env python3
"""Finds an image on the screen and clicks its centre once through Huetap.

    python3 find_and_click.py IMAGE.bmp

IMAGE.bmp is a 24-bit BMP file (GIMP: export as BMP, 24 bits; ImageMagick:
convert shot.png BMP3:image.bmp). Needs Debian's python3-dbus and a running
Huetap; works the same on X11, sway, GNOME and KDE.
"""
import sys

import dbus
import dbus.mainloop.glib
from gi.repository import GLib

NAME = "org.example.huetap"
PATH = "/org/example/huetap"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        image = dbus.ByteArray(f.read())

    dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
    bus = dbus.SessionBus()
    huetap = dbus.Interface(bus.get_object(NAME, PATH), NAME)

    found, x, y = huetap.FindImage({"image": image, "similarity": dbus.Int32(100)})
    if not found:
        print("not on the screen")
        return 1
    print(f"found at {x} {y}")

    loop = GLib.MainLoop()
    ended = []

    def run_ended(reason):
        ended.append(str(reason))
        loop.quit()

    bus.add_signal_receiver(run_ended, "RunEnded", NAME, NAME, PATH)
    # The point found, one click; the window hides and comes back after it.
    huetap.Run({"target": "point", "point": dbus.Struct((x, y), signature="ii"),
                "interval_ms": dbus.Int32(100), "stop_count": dbus.Int32(1)})
    GLib.timeout_add_seconds(30, loop.quit)
    loop.run()
    properties = dbus.Interface(bus.get_object(NAME, PATH), "org.freedesktop.DBus.Properties")
    clicks = properties.Get(NAME, "Clicks")
    print(f"clicked {clicks} time(s), run ended: {ended[0] if ended else 'no answer'}")
    return 0 if ended == ["limit"] else 1


if __name__ == "__main__":
    sys.exit(main())
