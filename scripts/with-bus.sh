#!/usr/bin/env bash
# Runs a command on a private session bus of its own (dbus-run-session), which
# ends with it. Listing a test program's tests needs no bus.
#   scripts/with-bus.sh command args...
set -euo pipefail
for arg in "$@"; do
    [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done
command -v dbus-run-session >/dev/null ||
    { echo "with-bus: dbus-run-session is not installed (run scripts/setup.sh)" >&2; exit 2; }
exec dbus-run-session -- "$@"
