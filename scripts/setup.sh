#!/usr/bin/env bash
# Installs what building, running and testing Huetap needs on Debian, then
# configures and builds. Packages already installed are skipped, so a warm
# machine pays nothing.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    build-essential cmake ninja-build pkg-config clang-format git
    qt6-base-dev libgl-dev
    libx11-dev libxext-dev libxtst-dev
    libgtest-dev libgmock-dev libbenchmark-dev libopencv-dev
    xvfb xdotool openbox trayer imagemagick x11-utils
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo=""
    [ "$(id -u)" -eq 0 ] || sudo="sudo"
    echo "setup: installing ${missing[*]}"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake --preset default >/dev/null
cmake --build --preset default
