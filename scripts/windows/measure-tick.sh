#!/usr/bin/env bash
# Measures where a colour tick's time goes under Wine on a 1920 x 1080 Xvfb:
# the GDI capture against our search (bench/win32/TickTiming.cpp), in the
# Windows build folder (scripts/test.d/50-windows.sh made it). Prints the
# table of docs/performance.md's Windows section.
#   scripts/windows/measure-tick.sh [build folder] [repetitions]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(cd "${1:-build-windows}" && pwd)
cmake "$build" -DHUETAP_BUILD_BENCH=ON >/dev/null
cmake --build "$build" --target huetap_tick_timing >/dev/null
qt_bin=$(sed -n 's/^HUETAP_QT_MINGW:PATH=//p' "$build/CMakeCache.txt")/bin
echo "$(wine --version 2>/dev/null), $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
WINEPREFIX=$build/wineprefix WINEPATH="Z:$qt_bin" scripts/windows/with-wine.sh --size 1920x1080 \
    "$build/bench/win32/huetap_tick_timing.exe" "${2:-30}"
