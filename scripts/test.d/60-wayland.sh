#!/usr/bin/env bash
# The wlroots backend and the program on a private headless sway: the tests
# labelled "wayland" (the main run skips them where sway is missing).
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/packages.sh
ensure_packages sway dbus-daemon
start=$(date +%s)
ctest --preset ci -L wayland
echo "wayland: ok in $(( $(date +%s) - start )) s"
