#!/usr/bin/env bash
# The scripting examples (examples/) against the real program on a private
# Xvfb and a private session bus: a preset saved to a file and put back, an
# image found and clicked, a run of a colour to its limit.
#   tests/remote/examples.sh HUETAP_BINARY
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
if [ -z "${HUETAP_EXAMPLES_INSIDE:-}" ]; then
    export HUETAP_EXAMPLES_INSIDE=1
    exec "$here/scripts/with-xvfb.sh" dbus-run-session -- "$0" "$@"
fi
huetap=$1
# Debian's own Python, which has python3-dbus and python3-gi (not one on PATH
# from elsewhere).
py=/usr/bin/python3
work=$(mktemp -d)
pid=
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "examples: $*" >&2; exit 1; }

# The whole screen one green but for the program's window.
xsetroot -solid '#00C000'
QT_QPA_PLATFORM=xcb "$huetap" 2>"$work/huetap.log" &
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
