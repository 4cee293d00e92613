#!/usr/bin/env bash
# The portal backend on headless GNOME (mutter): sees a test client's square
# through the screen cast and clicks its first pixel through remote desktop,
# with the consent dialog answered through AT-SPI. About two minutes on a
# fresh machine (most of it the packages), a quarter of a minute after.
set -euo pipefail
cd "$(dirname "$0")/../.."
exec bash scripts/gnome-portal-check.sh
