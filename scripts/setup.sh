#!/usr/bin/env bash
# Installs what one command needs on Debian, then configures and builds.
#   scripts/setup.sh app     the program only            (build-app/)
#   scripts/setup.sh test    the program and its tests   (build/)
#   scripts/setup.sh bench   the benchmarks              (build-bench/)
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/lib/packages.sh
what=${1:-test}

program=(build-essential cmake ninja-build pkg-config qt6-base-dev qt6-svg-dev libgl-dev
         libx11-dev libxext-dev libxrandr-dev libxtst-dev libwayland-dev wayland-protocols qt6-wayland
         libpipewire-0.3-dev libdbus-1-dev)
display_tools=(xvfb xdotool openbox trayer imagemagick x11-utils x11-xserver-utils)

case "$what" in
    app)   ensure_packages "${program[@]}"; preset=app ;;
    test)  ensure_packages "${program[@]}" "${display_tools[@]}" git clang-format universal-ctags \
                           libgtest-dev libgmock-dev dbus-daemon sway weston xwayland \
                           python3-dbus python3-gi libglib2.0-bin pipewire-bin; preset=ci ;;
    bench) ensure_packages "${program[@]}" "${display_tools[@]}" \
                           libbenchmark-dev libopencv-dev; preset=bench ;;
    *) echo "usage: scripts/setup.sh app|test|bench" >&2; exit 2 ;;
esac

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
