#!/usr/bin/env bash
# Sets up, builds and runs every test; exits non-zero when any test fails.
# After the main suite, each stage in scripts/test.d/ runs in name order
# (other builds and checks; each stage installs what it needs itself).
# The stages' packages are installed during the main build, in one apt run.
# Tests run as many at once as there are cores (CTEST_PARALLEL_LEVEL).
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh
export CTEST_PARALLEL_LEVEL=${CTEST_PARALLEL_LEVEL:-$(nproc)}
stages=(scripts/test.d/*.sh)
ensure_packages $(HUETAP_LIST_PACKAGES=1 scripts/setup.sh test)
stage_packages=()
for stage in "${stages[@]}"; do
    [ -e "$stage" ] || continue
    stage_packages+=($(HUETAP_LIST_PACKAGES=1 bash "$stage"))
done
log=$(mktemp)
trap 'rm -f "$log"' EXIT
(ensure_packages "${stage_packages[@]}") >"$log" 2>&1 &
packages=$!
scripts/setup.sh test
# Before the tests: what the packages add (fonts, for one) stays the same
# while they run.
wait "$packages" || { cat "$log"; echo "test: the stages' packages failed; each stage tries again" >&2; }
ctest --preset ci "$@"
for stage in "${stages[@]}"; do
    [ -e "$stage" ] || continue
    echo "test: stage $(basename "$stage")"
    bash "$stage"
done
