#!/bin/sh
# Runs the shell lines of the CI jobs in docs/ci.md (those between
# "# ravel-ci-begin" and "# ravel-ci-end", as the jobs run them: one after
# the other, stopping at the first that fails) with the package given in
# place of the one the jobs fetch, each in a scratch copy of this system
# (tests/delivery/scratch-system.sh): in a checkout whose library is up to
# date they must pass, in one whose library is not they must fail with the
# check's message.
#   tests/delivery/ci-recipes.sh RAVEL_TOOL_DEB
# Exit status 77: the scratch system is not allowed here (the reason is
# printed).
set -eu
deb=$(realpath "$1")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
doc=$source_dir/docs/ci.md
work=$(mktemp -d "${TMPDIR:-/tmp}/ravel_ci_recipes.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "ci-recipes: FAIL: $*"; failures=$((failures + 1)); }
ok() { echo "ci-recipes: ok: $*"; }

# One script per job, named after the heading above it; the YAML list
# marker of a GitLab script line is not part of the command.
awk -v dir="$work" '
    /^### / { name = substr($0, 5); gsub(/[^A-Za-z0-9]/, "", name) }
    /^[ \t]*# ravel-ci-begin[ \t]*$/ { on = 1; n++; file = dir "/" n "-" name ".sh"; printf "" > file; next }
    /^[ \t]*# ravel-ci-end[ \t]*$/ { on = 0; close(file); next }
    on { sub(/^[ \t]*(- )?/, ""); print >> file }' "$doc"
recipes=$(cd "$work" && ls -- *.sh 2>/dev/null | tr '\n' ' ')
if [ "$recipes" != "1-GitHubActions.sh 2-GitLabCI.sh " ]; then
    fail "$doc: expected the marked lines of a GitHub Actions and a GitLab CI job, found: ${recipes:-none}"
    exit 1
fi

# The generation that brings a checkout up to date, by the package's own
# program, unpacked.
dpkg-deb -x "$deb" "$work/unpacked"
probe=0
sh "$source_dir/tests/delivery/scratch-system.sh" -- true 2>"$work/why" || probe=$?
if [ "$probe" -eq 77 ]; then
    echo "ci-recipes: not checked: $(cat "$work/why")"
    exit 77
fi
for recipe in $recipes; do
    job=$(echo "$recipe" | sed 's/^[0-9]*-//; s/\.sh$//')
    for state in up-to-date out-of-date; do
        checkout=$work/$job-$state
        mkdir "$checkout"
        cp "$source_dir/tests/consumer/ravel_tool.ini" "$checkout/"
        cp -R "$source_dir/examples/driver" "$checkout/driver"
        cp "$deb" "$checkout/ravel-tool.deb"
        if [ "$state" = up-to-date ]; then
            "$work/unpacked/usr/bin/ravel_tool" --config "$checkout/ravel_tool.ini" generate >/dev/null
            want=0 text="up to date: $checkout/driver/drv.c"
        else
            want=1 text="would change: $checkout/driver/drv.c"
        fi
        rc=0
        sh "$source_dir/tests/delivery/scratch-system.sh" --bind "$work" -- \
            sh -c 'cd "$1" && exec sh -e "$2"' sh "$checkout" "$work/$recipe" >"$work/out" 2>&1 || rc=$?
        if [ "$rc" -ne "$want" ] || ! grep -qF -- "$text" "$work/out" || ! grep -q "^ravel_tool [0-9]" "$work/out"; then
            fail "$job, library $state: status $rc, expected $want, the version and \"$text\":"
            sed 's/^/    /' "$work/out"
        else
            ok "$job, library $state: status $rc ($text)"
        fi
    done
done
[ "$failures" -eq 0 ] || exit 1
