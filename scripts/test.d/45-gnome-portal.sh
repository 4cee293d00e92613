#!/usr/bin/env bash
# The real program on headless GNOME (mutter, and GNOME Shell), driven as a
# user drives it:
# the consent dialog answered through AT-SPI, the colour taken with the
# pick-up, a run started and stopped over D-Bus that clicks a test client's
# square at its first pixel, a script's FindColor (refused with the status
# before the consent, then answering that pixel) and its Run to a limit. On
# one monitor, where the first run goes on while the square hides and shows
# again after 3 to 8 s of a still screen (the clicks must follow each
# change), the scripting examples run (a preset, an image found and
# clicked, a run to its limit), and a second run is ended by the desktop
# and START asks again;
# with the client on the second of two
# (streams placed by their position); on GNOME Shell with a monitor scaled
# 200 % in the logical layout, the square where only a relative motion
# reaches, a run that follows the square hidden and shown again, and one
# that the Shell's own "Stop Screen Sharing" ends; and there
# the backend alone, whose search must find a colour that one device pixel
# alone shows and click the point that holds it. About three and a half
# minutes on a fresh machine (most of it the packages), 130 s after on 2 cores.
set -euo pipefail
cd "$(dirname "$0")/../.."
# The runs need the same packages: listed once.
[ -z "${HUETAP_LIST_PACKAGES:-}" ] || GNOME_PORTAL_SHELL=1 exec bash scripts/gnome-portal-check.sh
GNOME_PORTAL_END=1 GNOME_PORTAL_CHANGES=1 GNOME_PORTAL_EXAMPLES=1 bash scripts/gnome-portal-check.sh
GNOME_PORTAL_MONITORS="1920x1080 1280x720" GNOME_PORTAL_OUTPUT=1 GNOME_PORTAL_AT="2220 200" \
    bash scripts/gnome-portal-check.sh
# 2560x1440 pixels at scale 2: 1280x720 logical pixels. The square lies
# beyond the quarter of the pixels the portal lets an absolute motion reach.
# On GNOME Shell, as users have it (its top bar, its own placing and focus
# of windows), with a run that follows the square hidden and shown again
# after a still screen, and a run that the Shell's "Stop Screen Sharing" ends.
GNOME_PORTAL_SHELL=1 GNOME_PORTAL_CHANGES=1 GNOME_PORTAL_END=1 GNOME_PORTAL_MONITORS=2560x1440 \
    GNOME_PORTAL_SCALE=2 GNOME_PORTAL_SQUARE="1000 400" bash scripts/gnome-portal-check.sh
# One device pixel of the client drawn at buffer scale 2, not under the point's centre.
GNOME_PORTAL_RUN=smoke GNOME_PORTAL_MONITORS=2560x1440 GNOME_PORTAL_SCALE=2 \
    GNOME_PORTAL_DEVICE_PIXEL=1 bash scripts/gnome-portal-check.sh
