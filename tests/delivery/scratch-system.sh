#!/bin/sh
# Runs a command as root in a throwaway copy of this system, so that a test
# can install a package as users do (apt-get, dpkg -i) and leave nothing
# behind: an overlay over / whose changes go to a tmpfs that vanishes with
# it, in mount and network namespaces of its own (so nothing in it reaches
# the network), with the named folders bound in at their own paths.
#   tests/delivery/scratch-system.sh [--bind DIR]... -- COMMAND [ARGS...]
# COMMAND starts in /. Exit status 77, with the reason on stderr, where the
# system does not allow it (not root, no unshare, no overlayfs).
set -eu
binds=""
while [ $# -gt 0 ]; do
    case $1 in
    --bind) binds="$binds $(realpath "$2")"; shift 2 ;;
    --) shift; break ;;
    *) echo "usage: $0 [--bind DIR]... -- COMMAND [ARGS...]" >&2; exit 2 ;;
    esac
done
if [ "$(id -u)" -ne 0 ]; then
    echo "scratch-system: needs root (it mounts an overlay over /)" >&2
    exit 77
fi
if ! err=$(unshare -m -n true 2>&1); then
    echo "scratch-system: unshare -m -n is not allowed here: $err" >&2
    exit 77
fi
top=$(mktemp -d "${TMPDIR:-/tmp}/ravel_scratch_system.XXXXXX")
rc=0
# (The mounts are private to the namespace: they end with it.)
RAVEL_BINDS=$binds unshare -m -n sh -c '
    top=$1
    shift
    mount -t tmpfs ravel-scratch-system "$top" &&
        mkdir "$top/upper" "$top/work" "$top/root" || exit 1
    if ! err=$(mount -t overlay overlay -o "lowerdir=/,upperdir=$top/upper,workdir=$top/work" "$top/root" 2>&1); then
        echo "scratch-system: no overlay over / here: $err" >&2
        exit 77
    fi
    mount -t proc proc "$top/root/proc" && mount --rbind /dev "$top/root/dev" || exit 1
    for d in $RAVEL_BINDS; do
        mkdir -p "$top/root$d" && mount --bind "$d" "$top/root$d" || exit 1
    done
    exec chroot "$top/root" "$@"' sh "$top" "$@" || rc=$?
rmdir "$top"
exit "$rc"
