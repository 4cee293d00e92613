#!/usr/bin/env bash
# A second build with clang, AddressSanitizer and UndefinedBehaviorSanitizer
# (preset `sanitize`, build-sanitize/): the whole test suite, X tests
# included, then each fuzz target replays its seed corpus and fuzzes for a
# short while (HUETAP_FUZZ_SECONDS, 20 by default).
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/packages.sh
ensure_packages clang-14 libclang-rt-14-dev
seconds=${HUETAP_FUZZ_SECONDS:-20}

cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ctest --preset sanitize

export ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
found=$(mktemp -d)
trap 'rm -rf "$found"' EXIT
for corpus in tests/fuzz/corpus/*/; do
    name=$(basename "$corpus")
    mkdir -p "$found/$name"
    # New inputs go to the scratch folder; the seeds in the repository stay.
    build-sanitize/tests/fuzz/"$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -print_final_stats=1 "$found/$name" "$corpus" 2>"$found/$name.log" ||
        { tail -n 60 "$found/$name.log"; echo "sanitizers: $name failed" >&2; exit 1; }
    echo "sanitizers: $name: $(grep -E '^stat::number_of_executed_units' "$found/$name.log" | awk '{print $2}') runs," \
         "$(grep -oE 'cov: [0-9]+' "$found/$name.log" | tail -n1)"
done
echo "sanitizers: ok"
