#!/usr/bin/env bash
# Runs a command against a private headless weston with XWayland, then stops
# it (weston ends its X server and its own clients with it). Never touches the
# user's session: weston gets a runtime folder of its own, and its X side the
# first free display number (weston picks it and says which in its log).
#   tests/xwayland/with-weston.sh command args...
# The command sees WAYLAND_DISPLAY (a full path), DISPLAY and XDG_RUNTIME_DIR.
set -euo pipefail
# ctest lists the tests through this runner: no weston for that.
for arg in "$@"; do
    [ "$arg" = "--gtest_list_tests" ] && exec "$@"
done
# 77: ctest counts the test as skipped (scripts/setup.sh test installs them).
for tool in weston Xwayland; do
    command -v "$tool" >/dev/null || { echo "with-weston: $tool is not installed" >&2; exit 77; }
done

runtime=$(mktemp -d /tmp/huetap-weston.XXXXXX)
chmod 700 "$runtime"
# Newer weston binds its X socket in /tmp/.X11-unix without making it (X
# servers make it themselves); made as they make it, gone again if still empty.
made_x11_dir=
if [ ! -d /tmp/.X11-unix ]; then
    mkdir -m 1777 /tmp/.X11-unix 2>/dev/null && made_x11_dir=1
fi
log=$runtime/weston.log
env -i PATH="$PATH" HOME="$runtime" XDG_RUNTIME_DIR="$runtime" \
    weston --backend=headless-backend.so --xwayland --no-config --width=1024 --height=768 \
    --socket=wayland-huetap --log="$log" >/dev/null 2>&1 &
weston_pid=$!
cleanup() {
    kill "$weston_pid" 2>/dev/null || true
    wait "$weston_pid" 2>/dev/null || true
    rm -rf "$runtime"
    [ -z "$made_x11_dir" ] || rmdir /tmp/.X11-unix 2>/dev/null || true
}
trap cleanup EXIT

display=
for _ in $(seq 1 200); do
    display=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$log" 2>/dev/null || true)
    [ -n "$display" ] && [ -S "$runtime/wayland-huetap" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.05
done
if [ -z "$display" ] || [ ! -S "$runtime/wayland-huetap" ]; then
    echo "with-weston: weston did not start with XWayland:" >&2
    cat "$log" >&2
    exit 2
fi
export WAYLAND_DISPLAY="$runtime/wayland-huetap" DISPLAY="$display" XDG_RUNTIME_DIR="$runtime"
"$@"
