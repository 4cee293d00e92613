#!/usr/bin/env bash
# A second build with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# (preset `sanitize`, build-sanitize/): the tests of the program's parts, X
# tests included (not the end-to-end, desktop, package and source checks,
# which the main suite runs), then each fuzz target replays its seed corpus
# and fuzzes for a short while (HUETAP_FUZZ_SECONDS, 20 by default), all at
# once: each gets its time whatever the cores, and the stage waits once. Then the pixel search's tests built with GCC,
# release, under AddressSanitizer (preset `gcc-asan`): GCC's optimiser drops
# stores that clang keeps.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/packages.sh
ensure_packages clang libclang-rt-dev
seconds=${HUETAP_FUZZ_SECONDS:-20}
jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}
start=$SECONDS

# A build made with clang-14 by name (before the preset took the release's
# clang): CMake drops the preset's settings when the compiler changes.
if grep -q '^CMAKE_CXX_COMPILER:.*clang++-' build-sanitize/CMakeCache.txt 2>/dev/null; then
    rm -f build-sanitize/CMakeCache.txt
fi
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
echo "sanitizers: built after $((SECONDS - start)) s"
ctest --preset sanitize --parallel "$jobs"
echo "sanitizers: tested after $((SECONDS - start)) s"

cmake --preset gcc-asan >/dev/null
cmake --build --preset gcc-asan
ctest --preset gcc-asan --parallel "$jobs"
echo "sanitizers: GCC AddressSanitizer tests after $((SECONDS - start)) s"

export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
found=$(mktemp -d)
trap 'rm -rf "$found"' EXIT
fuzz() {
    local name=$1 corpus=$2
    mkdir -p "$found/$name"
    # New inputs go to the scratch folder; the seeds in the repository stay.
    build-sanitize/tests/fuzz/"$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$found/$name" "$corpus" 2>"$found/$name.log" ||
        { tail -n 60 "$found/$name.log"; echo "sanitizers: $name failed" >&2; return 1; }
    echo "sanitizers: $name: $(grep -E '^stat::number_of_executed_units' "$found/$name.log" | awk '{print $2}') runs," \
         "$(grep -oE 'cov: [0-9]+' "$found/$name.log" | tail -n1)"
}
pids=()
for corpus in tests/fuzz/corpus/*/; do
    fuzz "$(basename "$corpus")" "$corpus" &
    pids+=($!)
done
failed=0
for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
[ "$failed" -eq 0 ] || exit 1
echo "sanitizers: ok after $((SECONDS - start)) s"
