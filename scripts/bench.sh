#!/usr/bin/env bash
# Sets up and builds, runs every benchmark in one run against a private
# 1920x1080 Xvfb, and writes docs/performance.md from the medians.
#   scripts/bench.sh [extra Google Benchmark flags...]
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh bench
results=build-bench/bench/results.json
scripts/with-xvfb.sh --size 1920x1080 build-bench/bench/huetap_bench \
    --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true \
    --benchmark_report_aggregates_only=true \
    --benchmark_out="$results" --benchmark_out_format=json "$@"
mkdir -p docs
python3 bench/report.py "$results" docs/performance.md
echo "bench: wrote docs/performance.md"
