#!/usr/bin/env bash
# The real program on headless KDE (KWin 5.27 with the test-only screen-cast
# feed of tests/kde/feed), driven as a user drives it: the screen shared,
# the colour taken with the pick-up, a run started and stopped over D-Bus
# that clicks a test client's square at its first pixel, a script's Run,
# EXIT. On one output.
set -euo pipefail
cd "$(dirname "$0")/../.."
[ -z "${HUETAP_LIST_PACKAGES:-}" ] || exec bash scripts/kde-portal-check.sh
bash scripts/kde-portal-check.sh
