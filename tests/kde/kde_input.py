"""The KDE checks' own pointer and keyboard, with the interface of
tests/portal/mutter_input.py: KWin's fake input through the kwin_input
client (beside this file), which waits for KWin to handle each command, so
events arrive in order. Points are the desktop's logical points; keys are
given as keysyms and sent as the evdev codes of a US keyboard.
"""
import os
import subprocess

# keysym -> evdev code (linux/input-event-codes.h)
CODES = {0xFF09: 15, 0x61: 30, 0xFFE3: 29, 0xFFBF: 60, 0xFFC0: 61, 0xFFE1: 42}


class KWinInput:
    def __init__(self, monitors=None):
        here = os.path.dirname(os.path.abspath(__file__))
        self.client = subprocess.Popen([os.path.join(here, "kwin_input")], stdin=subprocess.PIPE,
                                       stdout=subprocess.PIPE, text=True, bufsize=1)
        self.monitors = monitors

    def _send(self, command):
        self.client.stdin.write(command + "\n")
        answer = self.client.stdout.readline().strip()
        if answer != "ok":
            raise RuntimeError("kwin_input: %r for %r" % (answer or "no answer", command))

    def move(self, x, y):
        self._send("move %g %g" % (x, y))

    def key(self, keysym):
        self.chord(keysym)

    def chord(self, *keysyms):
        """Presses the keys in order and lets go of them in reverse."""
        for keysym, pressed in [(k, 1) for k in keysyms] + [(k, 0) for k in keysyms[::-1]]:
            self._send("key %d %d" % (CODES[keysym], pressed))

    def stop(self):
        if self.client.poll() is None:
            self.client.stdin.close()
            self.client.wait(10)
