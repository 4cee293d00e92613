#!/usr/bin/env bash
# The portal backend on headless GNOME (mutter): sees a test client's square
# through the screen cast and clicks its first pixel through remote desktop,
# with the consent dialog answered through AT-SPI; on one monitor, with the
# client on the second of two (streams placed by their position), and on a
# monitor scaled 200 % in the logical layout. About two minutes on a fresh
# machine (most of it the packages), 35 s after.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/gnome-portal-check.sh
GNOME_PORTAL_MONITORS="1920x1080 1280x720" GNOME_PORTAL_OUTPUT=1 GNOME_PORTAL_AT="2220 200" \
    bash scripts/gnome-portal-check.sh
# 2560x1440 pixels at scale 2: 1280x720 logical pixels, the same point.
GNOME_PORTAL_MONITORS=2560x1440 GNOME_PORTAL_SCALE=2 bash scripts/gnome-portal-check.sh
