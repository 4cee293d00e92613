#!/usr/bin/env bash
# Refreshes the README's pictures of the program on a private Xvfb with a
# window manager: docs/images/main-window.png, which the end-to-end test's
# first case takes of the started program's main window, and
# docs/images/scope-overlay.png, which the overlay test takes of the screen
# in the middle of a drag (the hint line at the top, the rectangle inverted).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake --build --preset default --target e2e_program x11_overlay
HUETAP_SCREENSHOT="$PWD/docs/images/main-window.png" scripts/with-xvfb.sh \
    build/tests/e2e/e2e_program --gtest_filter=ProgramTest.StartsWithItsWindowShownAndIdle
HUETAP_SCREENSHOT="$PWD/docs/images/scope-overlay.png" scripts/with-xvfb.sh \
    build/tests/x11/x11_overlay --gtest_filter=X11Overlay.TheRectangleIsInvertedOnTheScreenDuringTheDrag
