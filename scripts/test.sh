#!/usr/bin/env bash
# Sets up, builds and runs every test; exits non-zero when any test fails.
# After the main suite, each stage in scripts/test.d/ runs in name order
# (other builds and checks; each stage installs what it needs itself).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
ctest --preset ci "$@"
for stage in scripts/test.d/*.sh; do
    [ -e "$stage" ] || continue
    echo "test: stage $(basename "$stage")"
    bash "$stage"
done
