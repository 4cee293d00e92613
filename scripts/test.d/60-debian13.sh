#!/usr/bin/env bash
# The project on the next Debian release (13, "trixie": GCC 14, Qt 6.8,
# libwayland 1.23, sway 1.10, clang-format 19), in a chroot made in
# build-debian13/: the program and its tests built with warnings as errors
# and the main test suite run there, as scripts/test.sh runs it here. The
# chroot is kept for the next run (its packages stay installed); remove the
# folder to start afresh. Nothing stays mounted or running after the stage.
set -euo pipefail
cd "$(dirname "$0")/../.."
. scripts/lib/packages.sh
ensure_packages mmdebstrap
start=$SECONDS
root=$PWD/build-debian13/root
if [ ! -e "$root/.made" ]; then
    rm -rf "$root"
    bash scripts/debian13/chroot.sh make "$root" trixie
    touch "$root/.made"
fi
echo "debian13: chroot ready after $((SECONDS - start)) s"

# The sources as they stand here (tracked files, edits included), as a
# repository of their own: the format check lists its files through git.
rm -rf "$root/src"
mkdir -p "$root/src"
git ls-files -z | tar --null -T - -cf - | tar -xf - -C "$root/src"
git -C "$root/src" init -q
git -C "$root/src" add -A

jobs=${CTEST_PARALLEL_LEVEL:-$(nproc)}
bash scripts/debian13/chroot.sh run "$root" bash -c "
    set -e
    cd /src
    bash scripts/setup.sh test
    echo \"debian13: built\"
    CTEST_PARALLEL_LEVEL=$jobs ctest --preset ci --output-on-failure
"
echo "debian13: ok after $((SECONDS - start)) s"
