#!/usr/bin/env bash
# The bus round trip of a script's FindColor, run by hand (not by CI): on a
# private 1920x1080 Xvfb (white root, no window manager) and a private
# session bus, the real program answers COUNT FindColor calls made from
# Python (python3-dbus) for a colour that is absent, and find_in_process
# makes the same search COUNT times in its own process. Prints both medians
# and their difference, the round trip; and, as a check on it, the median
# of the same call for a scope of one pixel (a round trip and a trivial
# search).
#   scripts/bench-bus.sh [COUNT]
set -euo pipefail
cd "$(dirname "$0")/.."
count=${1:-300}
if [ -z "${HUETAP_BENCH_BUS_INSIDE:-}" ]; then
    scripts/setup.sh bench >/dev/null
    . scripts/lib/packages.sh
    ensure_packages python3-dbus x11-xserver-utils dbus-daemon libglib2.0-bin
    export HUETAP_BENCH_BUS_INSIDE=1
    exec scripts/with-xvfb.sh --size 1920x1080 dbus-run-session -- "$0" "$@"
fi
xsetroot -solid white
build-bench/src/huetap 2>/dev/null &
pid=$!
trap 'kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null || true' EXIT
gdbus wait --session --timeout 30 org.example.huetap
bus=$(/usr/bin/python3 - "$count" <<'PY'
import statistics, sys, time
import dbus
huetap = dbus.Interface(dbus.SessionBus().get_object("org.example.huetap", "/org/example/huetap"),
                        "org.example.huetap")
def median(args):
    huetap.FindColor(args)  # the first call also connects
    calls = []
    for _ in range(int(sys.argv[1])):
        t0 = time.perf_counter()
        found, x, y = huetap.FindColor(args)
        calls.append((time.perf_counter() - t0) * 1000)
        assert not found
    return statistics.median(calls)
pixel = dbus.Struct((0, 0, 1, 1), signature="iiii")
print(f"{median({'color': '$00123456'}):.3f} {median({'color': '$00123456', 'scope': pixel}):.3f}")
PY
)
local=$(build-bench/bench/find_in_process "$count")
read -r full pixel <<<"$bus"
echo "bench-bus: FindColor over the bus ${full} ms, in process ${local} ms (medians of $count," \
     "1920x1080, colour absent); round trip $(awk -v a="$full" -v b="$local" 'BEGIN { printf "%.3f", a - b }') ms;" \
     "one pixel over the bus ${pixel} ms"
