#!/usr/bin/env python3
"""The real program on headless GNOME, driven as a user would: the consent
dialog answered (AT-SPI) while the program's box says what is asked; the
colour pick-up (its button pressed through AT-SPI, the pointer moved by the
check's own mutter session, a character typed to take the colour); a fixed
interval of half a second typed in; then Start() and Stop() over D-Bus with
busctl; with --end-outside, a second run that the desktop ends (the portal's
GNOME side goes away; with --shell-stops and --changes, GNOME Shell's own
"Stop Screen Sharing" pressed), after which one START asks again (GNOME 48:
gets the grant back with no dialog) and a third run clicks.
Before the consent, a script's FindColor is refused with the status text;
after the first run a script's Run of the colour clicks it to its limit, with
a FindColor right after the Run and one between its clicks. The test
client's log says where each click landed.

  program_run.py CLIENT_LOG FILL_X FILL_Y PICK_X PICK_Y FIRST_X FIRST_Y [--end-outside]
                 [--shell-stops] [--changes CLIENT_PID] [--shortcuts] [--examples DIR]
                 [--desktop kde [--kde-keys]]

With --changes, the first run goes on while the client's squares are hidden
and shown again (SIGUSR1) after seconds in which the screen was still: the
clicks must stop within two intervals of each hiding and come back on the
first pixel within two intervals of each showing.

With --shortcuts (GNOME Shell 48, the program known by its app id), the
desktop's "Add Keyboard Shortcuts" dialog is answered at the start (AT-SPI),
and after the first run Ctrl+F2 (sent as keys through mutter) must start a
run that clicks, Ctrl+F3 stop it.

With --examples, the scripting examples in DIR (examples/ of the project)
run against the program after the script's Run: a preset saved and put
back, an image of the square's corner found and clicked, a run of the
colour to its limit with the signals it reports.

With --desktop kde (KWin 5.27), the desktop shares the screen with no
dialog (the portal asks a program that is not sandboxed nothing), and the
pointer and keys come through KWin's fake input (kde_input.py). With
--kde-keys, after the first run: KWin keeps Ctrl+F2 and Ctrl+F3 for itself
(Switch to Desktop 2 and 3), so Ctrl+F2 starts nothing; the keys are then
given to the program as System Settings gives them (taken from KWin's
actions, set on the program's), and Ctrl+F2 must start a run that clicks,
Ctrl+F3 stop it.

FILL and PICK are screen points (logical pixels) on the client's fill and on
a square of the colour; FIRST is the first pixel of that colour in the
client's surface, which the run must click. Exit status 0 when every check
held; each failure is said on a line of its own.
"""
import argparse
import atexit
import os
import signal
import struct
import subprocess
import sys
import time

from gi.repository import GLib

import atspi
from mutter_input import MutterInput

try:
    from kde_input import KWinInput
except ImportError:  # the GNOME checks copy no KDE files
    KWinInput = None

TITLE = "Huetap 2.6.4"
FILL, TARGET = "$0050C030", "$002A5FB4"  # 30C050 and B45F2A as the program writes them
FILL_RGB, TARGET_RGB = (0x30, 0xC0, 0x50), (0xB4, 0x5F, 0x2A)
TAB, LETTER_A, CONTROL, F2, F3 = 0xFF09, 0x61, 0xFFE3, 0xFFBF, 0xFFC0
INTERVAL_S = 0.5
# Seconds of a still screen before each change (hide, show, hide ...).
STILL_S = (3, 6, 4, 8, 3, 5)
REMOTE = ["busctl", "--user", "call", "org.example.huetap", "/org/example/huetap",
          "org.example.huetap"]

ap = argparse.ArgumentParser()
ap.add_argument("client_log")
ap.add_argument("points", nargs=6, type=int)
ap.add_argument("--end-outside", action="store_true")
ap.add_argument("--shell-stops", action="store_true")
ap.add_argument("--changes", type=int, metavar="CLIENT_PID")
ap.add_argument("--shortcuts", action="store_true")
ap.add_argument("--examples", metavar="DIR")
ap.add_argument("--desktop", choices=("gnome", "kde"), default="gnome")
ap.add_argument("--kde-keys", action="store_true")
ap.add_argument("--at", nargs=2, type=int, metavar=("X", "Y"),
                help="the first pixel in screen coordinates (default: FIRST)")
args = ap.parse_args()
fill, pick, first = args.points[0:2], args.points[2:4], tuple(args.points[4:6])
first_on_screen = tuple(args.at) if args.at else first
t0 = time.monotonic()
failures = 0


def say(*words):
    print("[%6.1f s]" % (time.monotonic() - t0), *words, flush=True)


def check(held, what):
    global failures
    say(("ok: " if held else "FAIL: ") + what)
    failures += 0 if held else 1
    return held


def wait(condition, seconds):
    """The first true answer of `condition` within `seconds`, else None."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        try:
            answer = condition()
            if answer:
                return answer
        except (GLib.Error, TypeError):  # a node that went away meanwhile: ask again
            pass
        time.sleep(0.05)
    return None


def give_up(what):
    check(False, what)
    sys.exit(1)


class Client:
    """The test client's log: presses and where the pointer was for each."""

    def __init__(self, path):
        self.path, self.read = path, 0
        self.at = None

    def events(self):
        """What the client logged since the last call: ("press", point) for
        each left press, ("hidden", None) and ("shown", None) for its squares."""
        with open(self.path, "rb") as log:
            log.seek(self.read)
            text = log.read()
        whole = text[:text.rfind(b"\n") + 1]  # a line still being written waits
        self.read += len(whole)
        found = []
        for line in whole.decode().splitlines():
            words = line.split()
            if words[:1] in (["enter"], ["motion"]):
                self.at = (int(float(words[1])), int(float(words[2])))
            elif words == ["button", "272", "1"]:
                found.append(("press", self.at))
            elif words in (["hidden"], ["shown"]):
                found.append((words[0], None))
        return found

    def presses(self):
        """Points of the left presses logged since the last call."""
        return [at for kind, at in self.events() if kind == "press"]

    def wait_presses(self, count, seconds):
        found = []
        wait(lambda: found.extend(self.presses()) or len(found) >= count, seconds)
        return found


a11y = atspi.Bus()


def main_window():
    """The program's main window while it shows, else None."""
    for _, window in a11y.windows("Huetap"):
        if a11y.role(window) == "frame" and a11y.name(window).startswith(TITLE) and \
                a11y.has(window, atspi.SHOWING):
            return window
    return None


def box_says():
    """The lines of the program's message boxes that show."""
    return [a11y.name(n) for _, w in a11y.windows("Huetap")
            if a11y.role(w) == "alert message" and a11y.has(w, atspi.SHOWING)
            for n in a11y.tree(w) if a11y.role(n) == "label"]


def consent():
    """While the desktop's dialog is up a box says what is asked and why;
    once it is answered (through AT-SPI) the box goes."""
    said = wait(lambda: [t for t in box_says()
                         if "share the screen" in t and "control the pointer" in t], 30)
    check(said, "while the desktop asks, a box says what and why: %r" % (said or box_says()))
    answer = [sys.executable, os.path.join(os.path.dirname(__file__), "answer_consent.py"), "60"]
    check(subprocess.run(answer, timeout=90).returncode == 0, "the consent dialog was answered")
    check(wait(lambda: not box_says(), 30), "the box goes once the screen is shared")


def remote(method, *args):
    return subprocess.run(REMOTE + [method, *args], timeout=20).returncode == 0


def remote_answer(method, *args):
    """What busctl prints for the call (its error on failure)."""
    done = subprocess.run(REMOTE + [method, *args], timeout=20, capture_output=True, text=True)
    return (done.stdout if done.returncode == 0 else done.stderr).strip()


def find_target():
    return remote_answer("FindColor", "a{sv}", "1", "color", "s", TARGET)


def keys_reach(button):
    """The keyboard exists from the check's first key on, and the first keys
    may come before the window has it: Tab until the focus leaves the capture
    button; from then on keys reach the window."""
    if not wait(lambda: a11y.has(button, atspi.FOCUSED), 10):
        give_up("the focus does not start on the capture button")
    if not wait(lambda: desk.key(TAB) or wait(lambda: not a11y.has(button, atspi.FOCUSED), 0.5),
                20):
        give_up("no key reaches the window")


def point_until(colour, point, text, seconds):
    """Moves (and nudges) the pointer to `point` until the pick-up shows
    `text`; true when it did, and the seconds it took."""
    def seen():
        nudge = int(time.monotonic() * 4) % 2
        desk.move(point[0] + nudge, point[1])
        return wait(lambda: a11y.text(colour) == text, 0.25)
    start = time.monotonic()
    return wait(seen, seconds), time.monotonic() - start


def pick_colour(window):
    button = a11y.find(window, "Start to capture color", "push button")
    colour = a11y.find(window, "Color to find")
    keys_reach(button)
    a11y.act(button)
    held, _ = point_until(colour, fill, FILL, 30)  # the first waits for the first frames
    if not check(held, "the pick-up follows the pointer onto the fill (%s)" % a11y.text(colour)):
        sys.exit(1)
    held, took = point_until(colour, pick, TARGET, 20)
    if not check(held, "onto the square (%s, %.2f s)" % (a11y.text(colour), took)):
        sys.exit(1)
    desk.key(LETTER_A)
    # The pick-up has stopped when moving off the square no longer shows:
    # given three times as long as it took to see the square, and 1.5 s at least.
    desk.move(*fill)
    check(not wait(lambda: a11y.text(colour) != TARGET, max(1.5, 3 * took)),
          "a typed character took the colour (%s after moving off)" % a11y.text(colour))


def set_interval(window):
    for name, value in (("Fixed interval seconds", "0"),
                        ("Fixed interval tenths of a second", "5")):
        box = a11y.find(window, name)
        a11y.set_text(box, value)
        check(a11y.text(box) == value, "%s: %r" % (name, a11y.text(box)))


def run_clicks_first(client, what):
    if not check(remote("Start"), what + ": Start() over D-Bus"):
        return False
    check(wait(lambda: main_window() is None, 10), what + ": the window hides")
    found = client.wait_presses(2, 30)
    if not found:  # what the program sees and counts, for the log
        say("no click; FindColor answers %r; the program's titles %r" %
            (find_target(), [a11y.name(w) for _, w in a11y.windows("Huetap")]))
    return check(len(found) >= 2 and all(p == first for p in found),
                 what + ": clicks at %s,%s of the client (%s)" % (first + (found,)))


class Changes:
    """The clicks against the client's changes: after a hiding none may come
    later than two intervals on, after a showing one must come within two
    intervals, on the first pixel."""

    def __init__(self, client):
        self.client, self.faults, self.count = client, [], 0
        self.shown, self.since, self.awaiting = True, time.monotonic(), False

    def watch(self):
        """Reads what the client logged since the last call."""
        for kind, at in self.client.events():
            now = time.monotonic()
            if kind != "press":
                self.shown, self.since, self.awaiting = kind == "shown", now, kind == "shown"
                self.count += 1
            elif not self.shown and now - self.since > 2 * INTERVAL_S:
                self.faults.append("a click at %s,%s %.1f s after the square hid" %
                                   (at + (now - self.since,)))
            elif self.shown and at != first:
                self.faults.append("a click at %s,%s, not on the square" % at)
            elif self.awaiting:
                say("clicked %.2f s after the square showed again" % (now - self.since))
                self.awaiting = False
        if self.awaiting and time.monotonic() - self.since > 2 * INTERVAL_S:
            self.faults.append("no click within %.1f s of the square showing" % (2 * INTERVAL_S))
            self.awaiting = False

    def until(self, moment):
        wait(lambda: self.watch() or time.monotonic() >= moment, moment - time.monotonic() + 1)


def follow_changes(client, pid):
    """Hides and shows the client's squares (SIGUSR1) after seconds of a
    still screen; the clicks must follow every change."""
    client.presses()
    changes = Changes(client)
    for still in STILL_S:
        changes.until(changes.since + still)
        count = changes.count
        os.kill(pid, signal.SIGUSR1)
        if not wait(lambda: changes.watch() or changes.count > count, 5):
            give_up("the client did not change its squares")
        say("the squares %s after %d s of a still screen" % (
            "show" if changes.shown else "hide", still))
    changes.until(changes.since + 2 * INTERVAL_S + 0.2)
    check(not changes.faults and changes.shown,
          "the clicks followed %d changes after a still screen%s" %
          (len(STILL_S), "".join("; " + f for f in changes.faults)))


def clicks_stop(client, what):
    client.presses()
    found = client.wait_presses(1, 4 * INTERVAL_S)
    check(not found, what + ": no click after (%s)" % found)


def stop_over_dbus(client):
    check(remote("Stop"), "Stop() over D-Bus")
    check(wait(lambda: a11y.name(main_window()) == TITLE, 10), "the window comes back, idle")
    # In front with the keyboard, as BringToFront asks: keys typed go to it.
    check(wait(lambda: a11y.has(main_window(), atspi.ACTIVE), 10), "and active")
    clicks_stop(client, "stopped")


def script_run(client):
    """A script's job through the portal: Run of the square's colour to a
    limit of three clicks, a FindColor at once (the window just hidden) and
    one after the first click, the window back at the limit with the count."""
    client.presses()
    job = ["a{sv}", "4", "target", "s", "color", "color", "s", TARGET, "interval_ms", "i", "500",
           "stop_count", "i", "3"]
    if not check(remote("Run", *job), "a script's Run over D-Bus"):
        return
    # At once: the window has just hidden, and its swatch holds the colour.
    answer = find_target()
    check(answer == "bii true %d %d" % first_on_screen,
          "FindColor right after the Run answers the first pixel: %r" % answer)
    check(wait(lambda: main_window() is None, 10), "script run: the window hides")
    found = client.wait_presses(1, 30)
    answer = find_target()
    check(answer == "bii true %d %d" % first_on_screen,
          "FindColor answers the first pixel: %r" % answer)
    found += client.wait_presses(3 - len(found), 30)
    check(len(found) == 3 and all(p == first for p in found),
          "script run: three clicks at %s,%s of the client (%s)" % (first + (found,)))
    check(wait(lambda: main_window() is not None, 10), "script run: the window comes back")
    state = subprocess.run(["busctl", "--user", "get-property"] + REMOTE[3:] + ["Clicks", "Running"],
                           timeout=20, capture_output=True, text=True).stdout.split()
    check(state == ["i", "3", "b", "false"], "script run: Clicks and Running %s" % state)
    clicks_stop(client, "script run")


def corner_bmp(path):
    """A 24-bit BMP of the square's top-left corner: a row and a column of
    the fill, then two by two pixels of the square; its centre is the
    square's first pixel."""
    fill, square = bytes(FILL_RGB[::-1]), bytes(TARGET_RGB[::-1])
    rows = [fill * 3, fill + square * 2, fill + square * 2]  # top first
    pixels = b"".join(row + b"\0" * 3 for row in reversed(rows))  # bottom-up, padded to 12
    header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, 3, 3, 1, 24, 0, len(pixels), 0, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + pixels)


def example(where, *words):
    """An example run as a user runs it: its output, and whether it ended well."""
    command = {"sh": ["/bin/sh"], "py": ["/usr/bin/python3"]}[words[0][-2:]]
    done = subprocess.run(command + [os.path.join(where, words[0])] + list(words[1:]),
                          timeout=90, capture_output=True, text=True)
    say("%s: %s" % (words[0], (done.stdout + done.stderr).strip().replace("\n", " | ")))
    return done.returncode == 0, done.stdout


def examples(client, where):
    """The scripting examples, through the portal, against the idle window."""
    get = ["gdbus", "call", "--session", "--dest", "org.example.huetap", "--object-path",
           "/org/example/huetap", "--method", "org.example.huetap.GetSettings"]
    settings = lambda: subprocess.run(get, timeout=20, capture_output=True, text=True).stdout
    preset = os.path.join(where, "preset.txt")
    ok, _ = example(where, "preset.sh", "save", preset)
    with open(preset) as f:
        saved = f.read().strip()
    check(ok and "'color': <'%s'>" % TARGET in saved, "preset.sh saved the settings: %s" % saved)
    remote("SetSettings", "a{sv}", "2", "similarity", "i", "80", "button", "s", "right")
    changed = settings()
    ok, _ = example(where, "preset.sh", "load", preset)
    check(ok and "'similarity': <80>" in changed and settings().strip() == "(%s,)" % saved,
          "preset.sh put them back")

    # The corner of either square: the window may cover the first.
    shift = (first_on_screen[0] - first[0], first_on_screen[1] - first[1])
    corners = {first_on_screen: first,
               (pick[0] - 20, pick[1] - 10): (pick[0] - 20 - shift[0], pick[1] - 10 - shift[1])}
    image = os.path.join(where, "corner.bmp")
    corner_bmp(image)
    client.presses()
    ok, out = example(where, "find_and_click.py", image)
    found = client.wait_presses(1, 10)
    at = next((c for c in corners if "found at %d %d\n" % c in out), None)
    check(ok and at and "clicked 1 time(s), run ended: limit" in out and found == [corners[at]],
          "find_and_click.py found a square's corner and clicked its centre (%s)" % found)
    check(wait(lambda: main_window() is not None, 10), "find_and_click.py: the window is back")

    ok, out = example(where, "run_until_limit.py", "#B45F2A", "3")
    found += client.wait_presses(4 - len(found), 10)
    heard = [line for line in out.splitlines() if line.startswith("click ")]
    check(ok and heard == ["click %d at %d %d" % ((n,) + first_on_screen) for n in (1, 2, 3)] and
          "run ended: limit" in out and found[1:] == [first] * 3,
          "run_until_limit.py: three clicks heard and landed on the square (%s)" % found[1:])
    check(wait(lambda: main_window() is not None, 10), "run_until_limit.py: the window is back")
    clicks_stop(client, "the examples")


def add_shortcuts():
    """The desktop asks whether the program may have its keys: Add."""
    def dialog():
        return next((w for _, w in a11y.windows()
                     if "shortcut" in a11y.name(w).lower() and a11y.role(w) != "frame" or
                     a11y.name(w) == "Add Keyboard Shortcuts"), None)
    found = wait(dialog, 30)
    if not found:
        give_up("no shortcuts dialog: %r" % [(a, a11y.name(w)) for a, w in a11y.windows()])
    add = [n for n in a11y.tree(found) if a11y.role(n) in ("button", "push button") and
           a11y.name(n).replace("_", "") == "Add"]
    if not add:
        give_up("no Add button: %r" % [(a11y.role(n), a11y.name(n)) for n in a11y.tree(found)])
    # Pressed until the dialog goes (it may enable the button a moment late).
    gone = wait(lambda: a11y.act(add[0]) and wait(lambda: not dialog(), 0.5), 20)
    check(gone, "the desktop's %r dialog answered with Add" % a11y.name(found) if not gone
          else "the desktop's shortcuts dialog answered with Add")


def hotkeys(client):
    """The keys the desktop gave: Ctrl+F2 starts a run, Ctrl+F3 stops it."""
    client.presses()
    desk.chord(CONTROL, F2)
    check(wait(lambda: main_window() is None, 10), "Ctrl+F2: the window hides")
    found = client.wait_presses(2, 30)
    check(len(found) >= 2 and all(p == first for p in found),
          "Ctrl+F2 runs: clicks at %s,%s of the client (%s)" % (first + (found,)))
    desk.chord(CONTROL, F3)
    check(wait(lambda: a11y.name(main_window()) == TITLE, 10),
          "Ctrl+F3: the window comes back, idle")
    clicks_stop(client, "after Ctrl+F3")


# Qt's key codes as kglobalaccel keeps them: Ctrl+F2, Ctrl+F3.
QT_CTRL_F2, QT_CTRL_F3 = 0x04000000 | 0x01000031, 0x04000000 | 0x01000032
ACCEL = ["busctl", "--user", "call", "org.kde.kglobalaccel", "/kglobalaccel",
         "org.kde.KGlobalAccel", "setForeignShortcut", "asai", "4"]


def keys_line():
    """The line under the hotkey boxes where the desktop's keys differ from
    them (not shown where they are the same)."""
    return [a11y.name(n) for n in a11y.tree(main_window())
            if a11y.role(n) == "label" and a11y.name(n).startswith("Keys:") and
            a11y.has(n, atspi.SHOWING)]


def keys_from_settings(client):
    """Ctrl+F2 belongs to KWin at first and starts no run; then, as System
    Settings does when the user gives a taken key to another action, KWin's
    Switch to Desktop 2 and 3 lose theirs and the program's Start and Stop
    get them."""
    client.presses()
    said = wait(keys_line, 10)
    check(said == ["Keys: none / none"], "the window says the desktop gave no keys: %r" % said)
    desk.chord(CONTROL, F2)
    check(not wait(lambda: main_window() is None, 2), "Ctrl+F2 kept by KWin: no run")
    given = []
    for desktop in (2, 3):
        action = "Switch to Desktop %d" % desktop
        given.append(subprocess.run(ACCEL + ["kwin", action, "KWin", action, "0"],
                                    timeout=20).returncode == 0)
    for action, key in (("start", QT_CTRL_F2), ("stop", QT_CTRL_F3)):
        given.append(subprocess.run(ACCEL + ["huetap", action, "huetap", action, "1", str(key)],
                                    timeout=20).returncode == 0)
    check(all(given), "Ctrl+F2 and Ctrl+F3 given to the program as System Settings gives them")
    check(wait(lambda: not keys_line(), 10),
          "the window's keys line goes: the keys are those asked (%r)" % keys_line())


def overview(shown):
    """GNOME Shell's overview opened or closed, and then so."""
    def now():
        return subprocess.run(["busctl", "--user", "get-property", "org.gnome.Shell",
                               "/org/gnome/Shell", "org.gnome.Shell", "OverviewActive"],
                              timeout=20, capture_output=True, text=True).stdout.split()
    subprocess.run(["busctl", "--user", "set-property", "org.gnome.Shell", "/org/gnome/Shell",
                    "org.gnome.Shell", "OverviewActive", "b", "true" if shown else "false"],
                   timeout=20)
    wait(lambda: now() == ["b", "true" if shown else "false"], 10)


def stop_sharing(client):
    """GNOME Shell's top-bar button, which has no action, pressed with the
    pointer at its middle in the overview (the client's full screen hides
    the top bar). The squares hide first: the run's clicks on the client's
    picture there would close the overview. The button stops every remote
    desktop session, the check's own too; the squares show again after."""
    os.kill(args.changes, signal.SIGUSR1)
    client.wait_presses(100, 4 * INTERVAL_S)  # the clicks stop once hidden
    overview(True)
    box = wait(lambda: next((box for _, w in a11y.windows("gnome-shell") for n in a11y.tree(w)
                             if a11y.name(n) == "Stop Screen Sharing"
                             for box in [a11y.extents(n)] if box[2] > 0), None), 10)
    if not box:
        give_up("GNOME Shell shows no \"Stop Screen Sharing\"")
    x, y, w, h = box
    say("the session ends from outside: GNOME Shell's \"Stop Screen Sharing\" at %d,%d pressed"
        % (x, y))
    desk.move(x + w // 2, y + h // 2)
    desk.click()
    overview(False)
    os.kill(args.changes, signal.SIGUSR1)


def end_outside(client):
    if args.shell_stops:
        stop_sharing(client)
        return end_seen(client)
    pid = desk.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                    "GetConnectionUnixProcessID", "(s)",
                    "org.freedesktop.impl.portal.desktop.gnome", reply="(u)")[0]
    say("the session ends from outside: the portal's GNOME side (pid %d) goes" % pid)
    os.kill(pid, signal.SIGTERM)
    end_seen(client)


def end_seen(client):
    check(wait(lambda: main_window() is not None, 15), "the window comes back")
    said = wait(box_says, 10)
    check(said and any("stopped" in text or "ended" in text for text in said),
          "a box says why: %r" % said)
    clicks_stop(client, "ended")
    start_again(client)


def consent_dialog():
    return any(a11y.name(w) in atspi.CONSENT_TITLES for _, w in a11y.windows())


def start_again(client):
    """One START asks again and runs once the desktop shares the screen anew:
    GNOME 43 asks in its dialog, GNOME 48 gives the grant back at once (the
    restore token). No second START."""
    window = main_window()
    check(window and a11y.act(a11y.find(window, "START", "push button")),
          "after the end: START pressed")
    found = []
    if not wait(lambda: found.extend(client.presses()) or found or consent_dialog(), 30):
        give_up("after START, neither a dialog nor a click")
    if not found:
        say("the desktop asks again")
        consent()
    else:
        say("the desktop gave the screen back with no dialog")
    found += client.wait_presses(2 - len(found), 30)
    check(main_window() is None, "after the end: the window hides")
    if check(len(found) >= 2 and all(p == first for p in found),
             "after the end, that one START runs: clicks at %s,%s (%s)" % (first + (found,))):
        stop_over_dbus(client)


def shared_at_once():
    """KDE asks a program outside a sandbox nothing: a script's search is
    answered (not refused) soon after the start, with no box left."""
    answer = wait(lambda: (lambda said: said.startswith("bii") and said)(find_target()), 30)
    check(answer, "the desktop shares the screen with no dialog: FindColor answers %r"
          % (answer or find_target()))
    check(wait(lambda: not box_says(), 10), "no box shows (%r)" % box_says())


window = wait(main_window, 90) or give_up("the window did not show")
check(a11y.name(window) == TITLE, "the window shows, titled %r" % a11y.name(window))
if args.shortcuts:
    add_shortcuts()
if args.desktop == "kde":
    shared_at_once()
    desk = KWinInput()
else:
    # Before the consent a script's search is refused with what the window says.
    refused = wait(lambda: (lambda said: "share the screen" in said and said)(find_target()), 10)
    check(refused, "before the consent, FindColor is refused with the status: %r"
          % (refused or find_target()))
    consent()
    desk = MutterInput()
# A session left to mutter to clean up has made it spin at its end.
atexit.register(desk.stop)
say("pointer and keys through", type(desk).__name__)
if args.shortcuts:
    # GNOME Shell gives the window no focus after the desktop's dialogs, so
    # no typed key reaches it: the settings come over D-Bus (the pick-up is
    # checked without the shell).
    check(remote("SetSettings", "a{sv}", "3", "color", "s", "#B45F2A", "interval_mode", "s",
                 "fixed", "interval_ms", "i", "500"), "colour and interval set over D-Bus")
else:
    pick_colour(window)
    set_interval(window)
desk.move(*fill)  # away from the square: every click on it is the program's
client = Client(args.client_log)
client.presses()
if run_clicks_first(client, "run"):
    if args.changes:
        follow_changes(client, args.changes)
    stop_over_dbus(client)
if args.kde_keys:
    keys_from_settings(client)
if args.shortcuts or args.kde_keys:
    hotkeys(client)
script_run(client)
if args.examples:
    examples(client, args.examples)
if args.end_outside and run_clicks_first(client, "second run"):
    end_outside(client)
# EXIT ends the program with its session open (the caller sees it end).
window = wait(main_window, 10)
check(window and a11y.act(a11y.find(window, "EXIT", "push button")), "EXIT pressed")
sys.exit(1 if failures else 0)
