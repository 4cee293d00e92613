#!/usr/bin/env bash
# Refreshes docs/images/main-window.png: the end-to-end test's first case
# starts the program on a private Xvfb with a window manager and takes the
# picture of its main window.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset default --target e2e_program
HUETAP_SCREENSHOT="$PWD/docs/images/main-window.png" scripts/with-xvfb.sh \
    build/tests/e2e/e2e_program --gtest_filter=ProgramTest.StartsWithItsWindowShownAndIdle
