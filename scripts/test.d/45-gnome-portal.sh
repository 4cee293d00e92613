#!/usr/bin/env bash
# The portal backend on headless GNOME (mutter): sees a test client's square
# through the screen cast and clicks its first pixel through remote desktop,
# with the consent dialog answered through AT-SPI; on one monitor, then with
# the client on the second of two (streams placed by their position). About
# two minutes on a fresh machine (most of it the packages), 25 s after.
set -euo pipefail
cd "$(dirname "$0")/../.."
bash scripts/gnome-portal-check.sh
GNOME_PORTAL_MONITORS="1920x1080 1280x720" GNOME_PORTAL_OUTPUT=1 GNOME_PORTAL_AT="2220 200" \
    bash scripts/gnome-portal-check.sh
