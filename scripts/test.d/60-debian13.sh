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
echo "debian13: tests passed after $((SECONDS - start)) s"

# The real program on GNOME 48, each session without the network (no
# abstract socket of the machine's other displays and buses reachable):
# on mutter the consent (its dialog of toggle buttons), the pick-up, a run
# that follows the changing screen, Stop, the sharing ended from outside and
# one START that gets the grant back with no dialog, EXIT; on GNOME Shell with
# the program's menu entry (its app id), the desktop's "Add Keyboard
# Shortcuts" answered, then Ctrl+F2 starts a run and Ctrl+F3 stops it.
bash scripts/debian13/chroot.sh run "$root" bash -c "
    set -e
    cd /src
    # Installed after the suite, which thus runs as on a machine without them.
    . scripts/lib/packages.sh
    ensure_packages \$(GNOME_PORTAL_SHELL=1 GNOME_PORTAL_SHORTCUTS=1 HUETAP_LIST_PACKAGES=1 \
        bash scripts/gnome-portal-check.sh)
    echo \"debian13: GNOME 48 installed after \$((SECONDS + $((SECONDS - start)))) s\"
    export GNOME_PORTAL_PICK='1500 850'
    GNOME_PORTAL_END=1 GNOME_PORTAL_CHANGES=1 unshare --net bash scripts/gnome-portal-check.sh
    echo \"debian13: mutter 48 done after \$((SECONDS + $((SECONDS - start)))) s\"
    GNOME_PORTAL_SHELL=1 GNOME_PORTAL_SHORTCUTS=1 unshare --net bash scripts/gnome-portal-check.sh
"
echo "debian13: ok after $((SECONDS - start)) s"
