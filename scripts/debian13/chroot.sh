#!/usr/bin/env bash
# A Debian chroot for trying the project on another release, in a folder of
# the build (nothing of the machine's apt sources or users is changed):
#   chroot.sh make ROOT [SUITE]   mmdebstrap --variant=apt, from the mirror the
#                                 machine's apt uses (or $MIRROR); refuses a
#                                 ROOT that is not empty
#   chroot.sh run ROOT COMMAND... mounts what programs need (proc, sys,
#                                 cgroup2, a /dev of its own with the basic
#                                 nodes, pts, shm, and run), runs COMMAND
#                                 inside as root with a clean environment,
#                                 ends what is left running inside and
#                                 unmounts everything again; exits with
#                                 COMMAND's status
# Maintainer scripts start no daemon inside (policy-rc.d says no).
set -euo pipefail
what=${1:?usage: chroot.sh make|run ROOT ...}
root=${2:?usage: chroot.sh make|run ROOT ...}
shift 2

mirror_of_machine() {
    # The first deb822 stanza that is not a security one, else sources.list.
    local f
    for f in /etc/apt/sources.list.d/*.sources; do
        [ -e "$f" ] || continue
        awk 'BEGIN { RS = ""; FS = "\n" }
             { uri = ""; security = 0
               for (i = 1; i <= NF; i++) {
                   if ($i ~ /^URIs:/) { split($i, w, /[ \t]+/); uri = w[2] }
                   if ($i ~ /^Suites:.*-security/) security = 1 }
               if (uri != "" && !security) { print uri; exit } }' "$f"
    done
    [ ! -e /etc/apt/sources.list ] ||
        awk '$1 == "deb" { for (i = 2; i <= NF; i++) if ($i ~ /^[a-z]+:\/\//) { print $i; exit } }' \
            /etc/apt/sources.list
}

make_root() {
    local suite=${1:-trixie} mirror
    if [ -n "$(ls -A "$root" 2>/dev/null)" ]; then
        echo "chroot: $root is not empty" >&2
        return 2
    fi
    mirror=${MIRROR:-$(mirror_of_machine | head -n1)}
    [ -n "$mirror" ] || { echo "chroot: no mirror in the machine's apt sources; set MIRROR" >&2; return 2; }
    mkdir -p "$root"
    # The package lists stay, so that apt-get install works inside at once.
    mmdebstrap --quiet --mode=root --variant=apt --components=main --include=git,ca-certificates \
        --skip=cleanup/apt/lists "$suite" "$root" "deb $mirror $suite main"
    # After mmdebstrap, which removes any policy-rc.d at its end.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod 0755 "$root/usr/sbin/policy-rc.d"
}

mounted_under() {
    findmnt -rn -o TARGET | awk -v r="$root" '$0 == r || index($0, r "/") == 1'
}

processes_inside() {
    local p r
    for p in /proc/[0-9]*; do
        r=$(readlink "$p/root" 2>/dev/null) || continue
        case $r in "$root" | "$root"/*) echo "${p#/proc/}" ;; esac
    done
}

leave() {
    local pids m
    pids=$(processes_inside)
    if [ -n "$pids" ]; then
        kill $pids 2>/dev/null || true
        sleep 1
        pids=$(processes_inside)
        [ -z "$pids" ] || kill -9 $pids 2>/dev/null || true
    fi
    # Deepest first: also what programs inside mounted (a portal's FUSE folder).
    for m in $(mounted_under | sort -r); do
        umount "$m" 2>/dev/null || umount -l "$m"
    done
    if [ -n "$(mounted_under)" ]; then
        echo "chroot: still mounted under $root:" >&2
        mounted_under >&2
        return 1
    fi
}

run_inside() {
    [ -x "$root/bin/sh" ] || { echo "chroot: $root is no chroot" >&2; return 2; }
    trap leave EXIT
    # Bound onto itself and private: nothing mounted below reaches the machine.
    mount --bind "$root" "$root"
    mount --make-private "$root"
    mount -t proc -o nosuid,nodev,noexec proc "$root/proc"
    mount -t sysfs -o nosuid,nodev,noexec,ro sysfs "$root/sys"
    # systemd's tools (busctl) want the unified cgroup hierarchy.
    ! grep -qw cgroup2 /proc/filesystems ||
        mount -t cgroup2 -o nosuid,nodev,noexec cgroup2 "$root/sys/fs/cgroup"
    # A /dev of its own: a package's scripts inside (fuse3's, for one) change
    # the modes of device nodes, which must not reach the machine's.
    mount -t tmpfs -o nosuid,mode=0755 dev "$root/dev"
    local node
    for node in null:1:3 zero:1:5 full:1:7 random:1:8 urandom:1:9 tty:5:0; do
        IFS=: read -r name major minor <<<"$node"
        mknod -m 0666 "$root/dev/$name" c "$major" "$minor"
    done
    mkdir -p "$root/dev/pts" "$root/dev/shm"
    mount -t devpts -o newinstance,ptmxmode=0666,mode=0620,nosuid,noexec devpts "$root/dev/pts"
    ln -s pts/ptmx "$root/dev/ptmx"
    ln -s /proc/self/fd "$root/dev/fd"
    ln -s /proc/self/fd/0 "$root/dev/stdin"
    ln -s /proc/self/fd/1 "$root/dev/stdout"
    ln -s /proc/self/fd/2 "$root/dev/stderr"
    mount -t tmpfs -o nosuid,nodev,mode=1777 shm "$root/dev/shm"
    mount -t tmpfs -o nosuid,nodev,mode=0755 run "$root/run"
    mkdir -p "$root/run/lock" "$root/run/user"
    chmod 1777 "$root/run/lock"
    rm -f "$root/etc/resolv.conf"
    [ ! -e /etc/resolv.conf ] || cat /etc/resolv.conf >"$root/etc/resolv.conf"
    chroot "$root" /usr/bin/env -i PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        HOME=/root TERM=dumb LANG=C.UTF-8 "$@"
}

root=$(realpath -m "$root")
case $what in
    make) make_root "$@" ;;
    run) run_inside "$@" ;;
    *) echo "usage: chroot.sh make|run ROOT ..." >&2; exit 2 ;;
esac
