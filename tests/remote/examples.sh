#!/usr/bin/env bash
# The scripting examples (examples/) against the real program on a private
# display and a private session bus: a preset saved to a file and put back, an
# image found and clicked, a run of a colour to its limit. The screen is all
# one green but for the program's window.
#   tests/remote/examples.sh x11 HUETAP_BINARY              (a private Xvfb)
#   tests/remote/examples.sh sway HUETAP_BINARY TEST_CLIENT (a private headless sway;
#       TEST_CLIENT is tests/wayland's wl_test_client, which paints the green)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
where=$1
shift
if [ -z "${HUETAP_EXAMPLES_INSIDE:-}" ]; then
    export HUETAP_EXAMPLES_INSIDE=1
    case "$where" in
    x11) exec "$here/scripts/with-xvfb.sh" dbus-run-session -- "$0" "$where" "$@" ;;
    sway) exec dbus-run-session -- "$here/tests/wayland/with-sway.sh" "$0" "$where" "$@" ;;
    *) echo "usage: examples.sh x11|sway HUETAP_BINARY [TEST_CLIENT]" >&2; exit 2 ;;
    esac
fi
huetap=$1
# Debian's own Python, which has python3-dbus and python3-gi (not one on PATH
# from elsewhere).
py=/usr/bin/python3
work=$(mktemp -d)
pid=
painter=
cleanup() {
    for p in $pid $painter; do kill "$p" 2>/dev/null && wait "$p" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "examples: $*" >&2; exit 1; }

if [ "$where" = x11 ]; then
    xsetroot -solid '#00C000'
else
    "$2" --fill 00C000 >"$work/painter.log" 2>&1 &
    painter=$!
    for _ in $(seq 1 200); do
        grep -q '^ready' "$work/painter.log" && break
        sleep 0.1
    done
    grep -q '^ready' "$work/painter.log" || fail "the test client did not show: $(cat "$work/painter.log")"
fi
"$huetap" 2>"$work/huetap.log" &
pid=$!
gdbus wait --session --timeout 30 org.example.huetap || fail "no remote control: $(cat "$work/huetap.log")"
get() {
    gdbus call --session --dest org.example.huetap --object-path /org/example/huetap \
        --method org.example.huetap.GetSettings
}

# A preset: saved, the window changed, put back.
sh "$here/examples/preset.sh" save "$work/preset.txt"
grep -q "'similarity': <100>" "$work/preset.txt" || fail "preset: $(cat "$work/preset.txt")"
gdbus call --session --dest org.example.huetap --object-path /org/example/huetap \
    --method org.example.huetap.SetSettings "{'similarity': <80>, 'button': <'right'>}" >/dev/null
get | grep -q "'similarity': <80>" || fail "SetSettings did not take"
sh "$here/examples/preset.sh" load "$work/preset.txt"
[ "$(get)" = "($(cat "$work/preset.txt"),)" ] || fail "preset not put back: $(get)"

# An image of 4 x 4 green pixels, 24-bit BMP.
"$py" - "$work/green.bmp" <<'PY'
import struct, sys
w = h = 4
row = bytes([0x00, 0xC0, 0x00]) * w
pixels = row * h
header = b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54)
info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 0, 0, 0, 0)
open(sys.argv[1], "wb").write(header + info + pixels)
PY
out=$("$py" "$here/examples/find_and_click.py" "$work/green.bmp") || fail "find_and_click: $out"
echo "$out"
grep -q "^found at 2 2$" <<<"$out" || fail "find_and_click found it elsewhere"
grep -q "clicked 1 time(s), run ended: limit" <<<"$out" || fail "find_and_click: $out"

out=$("$py" "$here/examples/run_until_limit.py" '#00C000' 3) || fail "run_until_limit: $out"
echo "$out"
[ "$(grep -c '^click ' <<<"$out")" = 3 ] || fail "run_until_limit: not 3 clicks"
echo "examples: ok"
