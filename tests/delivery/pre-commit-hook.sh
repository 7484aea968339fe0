#!/bin/sh
# The pre-commit hook of .pre-commit-hooks.yaml, run by Debian's pre-commit
# on a scratch firmware repository (a copy of the example library and the
# configuration of tests/consumer): `pre-commit try-repo` fails while the
# library is out of date and passes once `ravel_tool generate` has run; a
# repository whose .pre-commit-config.yaml names another configuration in
# args has `git commit` refused, then let through.
#   tests/delivery/pre-commit-hook.sh EXECUTABLE
# Nothing here needs the network (language: system installs nothing): where
# it can, the script runs in a network namespace of its own to be sure.
# Exit status 77: pre-commit or git is missing.
set -eu
exe=$(realpath "$1")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
for tool in pre-commit git; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "pre-commit-hook: skipped: $tool is not installed (scripts/install-deps.sh --all installs it)"
        exit 77
    fi
done
if [ -z "${RAVEL_NETWORK_CUT:-}" ] && unshare -n true 2>/dev/null; then
    RAVEL_NETWORK_CUT=1 exec unshare -n sh "$0" "$@"
fi
if [ -n "${RAVEL_NETWORK_CUT:-}" ]; then
    echo "pre-commit-hook: in a network namespace of its own (unshare -n): no network at all"
else
    echo "pre-commit-hook: unshare -n is not allowed here: the network stays, though nothing here uses it"
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ravel_pre_commit.XXXXXX")
trap 'rm -rf "$work"' EXIT
# Nothing from the user's git or pre-commit set-up, and the built ravel_tool
# on PATH.
export HOME="$work/home" PRE_COMMIT_HOME="$work/pre-commit-home" XDG_CACHE_HOME="$work/cache"
export GIT_CONFIG_NOSYSTEM=1 GIT_AUTHOR_NAME=test GIT_AUTHOR_EMAIL=test@example.invalid
export GIT_COMMITTER_NAME=test GIT_COMMITTER_EMAIL=test@example.invalid
mkdir -p "$HOME" "$work/bin"
ln -s "$exe" "$work/bin/ravel_tool"
export PATH="$work/bin:$PATH"
failures=0
fail() { echo "pre-commit-hook: FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "pre-commit-hook: ok: $*"; }

# expect WANT TEXT command...: the command ends with WANT (0, or 1 for
# "fails") and its output holds TEXT.
expect() {
    want=$1 text=$2
    shift 2
    rc=0
    "$@" >"$work/out" 2>&1 || rc=$?
    if { [ "$want" -eq 0 ] && [ "$rc" -ne 0 ]; } || { [ "$want" -ne 0 ] && [ "$rc" -eq 0 ]; } ||
        ! grep -qF -- "$text" "$work/out"; then
        fail "$*: status $rc, expected $want and \"$text\" in:"
        sed 's/^/    /' "$work/out"
        return 1
    fi
    return 0
}

# A firmware repository: DIR holding CONFIG (a path inside it) and driver/
# beside it, committed.
firmware_repo() { # dir config
    mkdir -p "$1/$(dirname "$2")"
    cp "$source_dir/tests/consumer/ravel_tool.ini" "$1/$2"
    cp -R "$source_dir/examples/driver" "$1/$(dirname "$2")/driver"
    git -C "$1" init -q
    git -C "$1" add -A
    git -C "$1" commit -qm "firmware"
}

# This repository as pre-commit users name it; outside a git checkout, a
# scratch repository holding its hooks file.
hooks=$source_dir
if ! git -C "$source_dir" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    hooks=$work/hooks
    mkdir "$hooks"
    cp "$source_dir/.pre-commit-hooks.yaml" "$hooks/"
    git -C "$hooks" init -q
    git -C "$hooks" add -A
    git -C "$hooks" commit -qm hooks
fi

# try-repo runs the hook with its own arguments: the configuration at the
# top, ravel_tool.ini.
repo=$work/firmware
firmware_repo "$repo" ravel_tool.ini
in_repo() { (cd "$repo" && "$@"); }
expect 1 "would change: $repo/driver/drv.c" in_repo pre-commit try-repo "$hooks" ravel-tool-check --all-files &&
    ok "try-repo: the hook fails while the library is out of date"
expect 0 "changed: " in_repo ravel_tool --config ravel_tool.ini generate
git -C "$repo" add -A
expect 0 "ravel_tool generate --check" in_repo pre-commit try-repo "$hooks" ravel-tool-check --all-files &&
    ok "try-repo: the hook passes once ravel_tool generate has run"

# Installed as a git hook, with the configuration elsewhere named in args:
# a commit of an out-of-date library is refused.
repo=$work/firmware2
firmware_repo "$repo" fw/board.ini
hooks_copy=$work/hooks-copy
mkdir "$hooks_copy"
cp "$source_dir/.pre-commit-hooks.yaml" "$hooks_copy/"
git -C "$hooks_copy" init -q
git -C "$hooks_copy" add -A
git -C "$hooks_copy" commit -qm hooks
cat >"$repo/.pre-commit-config.yaml" <<EOF
repos:
  - repo: $hooks_copy
    rev: $(git -C "$hooks_copy" rev-parse HEAD)
    hooks:
      - id: ravel-tool-check
        args: [--config, fw/board.ini]
EOF
git -C "$repo" add .pre-commit-config.yaml
expect 0 "installed" in_repo pre-commit install
git -C "$repo" add -A
expect 1 "would change: $repo/fw/driver/drv.c" git -C "$repo" commit -qm "out of date" &&
    ok "git commit: refused while the library named by args is out of date"
expect 0 "changed: " in_repo ravel_tool --config fw/board.ini generate
git -C "$repo" add -A
if expect 0 "ravel_tool generate --check" git -C "$repo" commit -m "up to date"; then
    if [ "$(git -C "$repo" log --format=%s -1)" = "up to date" ]; then
        ok "git commit: goes through once the library is up to date"
    else
        fail "git commit passed, but the last commit is \"$(git -C "$repo" log --format=%s -1)\""
    fi
fi

[ "$failures" -eq 0 ] || exit 1
