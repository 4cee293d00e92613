#!/usr/bin/env bash
# Runs a test program on the Xvfb that this ctest run shares (started by
# scripts/xvfb-fixture.sh, named in $HUETAP_XVFB_FILE), or on a private Xvfb
# (of $HUETAP_XVFB_SIZE, WxH) when there is none. Listing a program's tests
# needs no display.
#   scripts/on-xvfb.sh program args...
set -euo pipefail
for arg in "$@"; do
    [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done
file=${HUETAP_XVFB_FILE:-}
if [ -n "$file" ] && [ -s "$file" ]; then
    read -r display _ <"$file"
    export DISPLAY=":$display"
    unset WAYLAND_DISPLAY
    exec "$@"
fi
size=()
[ -n "${HUETAP_XVFB_SIZE:-}" ] && size=(--size "$HUETAP_XVFB_SIZE")
exec "$(dirname "$0")/with-xvfb.sh" "${size[@]}" "$@"
