#!/usr/bin/env bash
# The real program on headless KDE (KWin 5.27 `--virtual`, given screen-cast
# frames by the test-only effect of tests/kde/feed), driven as a user
# drives it: the screen shared with no dialog, the colour taken with the
# pick-up (pointer and keys through KWin's fake input), a run started and
# stopped over D-Bus that clicks a test client's square at its first pixel,
# a script's Run, EXIT. On one output, where the first run goes on while
# the square hides and shows again after 3 to 8 s of a still screen (the
# clicks must follow each change) and the global shortcuts are pressed too
# (KWin keeps Ctrl+F2 and Ctrl+F3 until they are given to the program in
# kglobalaccel, as System Settings gives them); on the second and then the
# first of two (KDE 5.27.5 moves the pointer from the output of the last
# stream started, whichever stream the motion names); at scale 2, the
# client drawing at its buffer scale 2; at scale 1.5, where KWin scales the
# client's picture and the first pixel all of the colour is the second one
# (pixel 451 of an output, its middle at the logical point 301). About two
# minutes on 2 cores from a fresh machine, packages included; 100 s after.
set -euo pipefail
cd "$(dirname "$0")/../.."
# The runs need the same packages: listed once.
[ -z "${HUETAP_LIST_PACKAGES:-}" ] || exec bash scripts/kde-portal-check.sh
KDE_PORTAL_CHANGES=1 KDE_PORTAL_KEYS=1 bash scripts/kde-portal-check.sh
KDE_PORTAL_OUTPUTS=2 KDE_PORTAL_ON="1 0" bash scripts/kde-portal-check.sh
# Screen coordinates on KDE 5.27 are the outputs' pixels.
KDE_PORTAL_SIZE=1280x720 KDE_PORTAL_SCALE=2 KDE_PORTAL_BUFFER_SCALE=2 KDE_PORTAL_AT="600 400" \
    bash scripts/kde-portal-check.sh
KDE_PORTAL_SIZE=1280x720 KDE_PORTAL_SCALE=1.5 KDE_PORTAL_AT="451 301" KDE_PORTAL_FIRST="301 201" \
    bash scripts/kde-portal-check.sh
